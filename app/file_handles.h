// What the window's CSV log samples: the system's allocated file handles.
#pragma once

#include <string>
#include <vector>

// The first number of "sys/fs/file-nr" below `proc_root`, read by the
// scanner's parser, as the log's one value; "0" when it cannot be read.
std::vector<std::string> allocated_file_handles(const char* proc_root);
