// "--deleted": the descriptors of the selected processes that hold files
// removed from their directories, which keep their space on the disk until
// the last of them is closed ("the disk is full but du disagrees").
#pragma once

#include <string>
#include <vector>

#include "proc_table.h"
#include "quorvel.h"
#include "scan_options.h"

struct DeletedFile {
  int pid = 0;
  std::string comm;
  int fd = 0;
  long long size = 0;
  std::string path;  // the link without the kernel's " (deleted)"
  unsigned long long device = 0, inode = 0;
};

// The deleted files that `rows` hold, largest first, ties by pid and
// descriptor; a process whose descriptors cannot be read holds none.
std::vector<DeletedFile> deleted_files(const char* root, std::vector<Proc>& rows);

// How many distinct files they are and the bytes they hold: a file held
// through many descriptors holds its space once.
struct DeletedTotal {
  int files = 0;
  long long bytes = 0;
};
DeletedTotal deleted_total(const std::vector<DeletedFile>& files);

// "4.0G", "12K", "512B": powers of 1024, one decimal below 10.
std::string human_size(long long bytes);

// The table and its total line.
std::string render_deleted(const std::vector<DeletedFile>& files);

// The report of "--deleted" over the selected rows of `scan`, in the format
// `o` asks for.
Result deleted_result(const ScanOptions& o, const char* root, Scan& scan);
