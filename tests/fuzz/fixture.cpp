/*
 * Builds one temporary folder per process and an imitation of /proc inside it. Both sit in
 * function-local statics, so the first call creates them and later calls return the same path.
 * Asking for the process table creates the folder first.
 */
#include "fixture.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct Workdir {
  std::string path;
  Workdir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-fuzz-XXXXXX").string();
    // mkdtemp fills in the X's in place, so it needs a writable buffer.
    if (!mkdtemp(&pattern[0])) std::abort();
    path = pattern;
  }
  ~Workdir() {
    // With an error code a failed removal is ignored; an exception leaving the destructor would
    // terminate the process.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

const char kLimits[] =
    "Limit                     Soft Limit           Hard Limit           Units     \n"
    "Max cpu time              unlimited            unlimited            seconds   \n"
    "Max open files            1024                 524288               files     \n";

}  // namespace

const std::string& fuzz_workdir() {
  static const Workdir dir;
  return dir.path;
}

void fuzz_write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string fuzz_read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::string& fuzz_proc_root() {
  static const std::string root = [] {
    const std::string r = fuzz_workdir() + "/proc";
    std::filesystem::create_directories(r + "/sys/fs");
    fuzz_write_file(r + "/sys/fs/file-nr", "1824\t0\t9223372036854775807\n");
    const struct { const char* pid; const char* comm; int fds; } procs[] = {
        {"1", "init\n", 4}, {"42", "busy\n", 12}, {"777", "idle\n", 1}};
    for (const auto& p : procs) {
      const std::string dir = r + "/" + p.pid;
      std::filesystem::create_directories(dir + "/fd");
      // Empty regular files stand in for descriptors, named from 0: pid 42 gets "0" to "11".
      for (int fd = 0; fd < p.fds; ++fd) fuzz_write_file(dir + "/fd/" + std::to_string(fd), "");
      fuzz_write_file(dir + "/comm", p.comm);
      fuzz_write_file(dir + "/limits", kLimits);
    }
    // Not a numeric name, so "self" adds no fourth process to the table.
    std::filesystem::create_directories(r + "/self/fd");
    return r;
  }();
  return root;
}
