// The readers of a process's files and of the system's file-nr, through
// the functions that read the real ones: the input, cut at its first four
// NUL bytes, becomes the fixture's "comm", "limits", "sys/fs/file-nr",
// "stat" and "uptime".
// The pure readers also take the whole input, and parse_pid takes it as a
// directory name, and every socket table's parser takes it as the table.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fd_kinds.h"
#include "fixture.h"
#include "net_tables.h"
#include "proc_files.h"
#include "proc_table.h"

namespace {

// The bytes from `from` to the next NUL byte or the end; `from` moves past them.
std::string part(const std::string& text, size_t& from) {
  if (from >= text.size()) return "";
  const size_t end = std::min(text.find('\0', from), text.size());
  std::string p = text.substr(from, end - from);
  from = end + 1;
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string& root = fuzz_proc_root();
  size_t from = 0;
  fuzz_write_file(root + "/42/comm", part(text, from));
  fuzz_write_file(root + "/42/limits", part(text, from));
  fuzz_write_file(root + "/sys/fs/file-nr", part(text, from));
  fuzz_write_file(root + "/42/stat", part(text, from));
  fuzz_write_file(root + "/uptime", part(text, from));

  Scan scan;
  std::string error;
  ScanReads reads;  // every read the scan can make of a process, but its cgroup
  reads.owners = reads.start_times = reads.names = reads.limits = true;
  if (!scan_proc_table(root.c_str(), scan, error, reads)) abort();
  if (scan.rows.size() != 3) abort();
  if (scan.uptime < -1 || scan.uptime >= 1e12) abort();
  for (const Proc& row : scan.rows)
    if (row.start < -1) abort();
  for (Proc& row : scan.rows) {
    read_proc_details(root.c_str(), row);
    if (std::memchr(row.comm, '\0', sizeof row.comm) == nullptr) abort();
    if (row.limit < 0 || row.hard_limit < 0) abort();
  }

  // The pure readers on the whole input, NUL bytes and all.
  Proc whole;
  parse_comm(text, whole);
  if (std::strlen(whole.comm) > text.size()) abort();
  parse_limits(text, whole);
  if (whole.limit < 0 || whole.hard_limit < 0) abort();

  long long start = -1;
  if (parse_start_time(text, start) && start < 0) abort();
  if (parse_cgroup(text).size() > text.size()) abort();
  SocketTable sockets;
  for (const NetTableFile& file : kNetTableFiles) file.parse(text, sockets);
  for (const auto& s : sockets) {
    const FdDetail d = describe_fd({3, "socket:[" + std::to_string(s.first) + "]", "", FileType::kSocket, 1, 0}, &sockets);
    if (d.key.empty() || d.target.empty()) abort();
  }
  inet_endpoint(text);

  int pid = 0;
  if (parse_pid(text.c_str(), pid) && (pid <= 0 || std::stoll(text.c_str()) != pid)) abort();
  // As mount lines and status lines: the sanitizers judge these.
  long gid = 0;
  parse_hidepid(text, 0, 24, gid);
  parse_capability(text, "CapEff:", 19);
  parse_kernel_thread(text);
  return 0;
}
