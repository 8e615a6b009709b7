// The text of a process's files, as the kernel writes them. Pure functions,
// shared by both platforms' readers and fed to the fuzzers.
#pragma once

#include <cstddef>
#include <string>

#include "quorvel.h"

// "comm" without the line feed that ends it, at most 255 bytes and cut at a
// NUL byte, into `row.comm`.
void parse_comm(const std::string& text, Proc& row);

// The soft and hard limit of the "Max open files" line of "limits", into
// `row.limit` and `row.hard_limit`; 0 for "unlimited", a missing line or a
// value that is no int.
void parse_limits(const std::string& text, Proc& row);

// The first and third numbers of "/proc/sys/fs/file-nr": allocated file
// handles and the system's maximum. False (both left alone) when the text
// does not begin with three numbers.
bool parse_file_nr(const std::string& text, long long& allocated, long long& max);

// A process id: the whole name is decimal digits and the value fits an int
// above 0. Anything else in a process table ("self", "12x") is no process.
bool parse_pid(const char* name, int& pid);

// How many bytes of a process's file the readers take: "comm" is one short
// line, "limits" a table of about 1.5 KB.
constexpr size_t kCommBytes = 256;
constexpr size_t kLimitsBytes = 8192;
// A command line is as long as its owner made it; a row shows the start.
constexpr size_t kCmdlineBytes = 65536;
