// The command line, through the program's own entry: the input's bytes,
// split at NUL bytes, are the arguments after "quorvel". The process table
// is a small fixture, and files the arguments name stay in a private folder:
// arguments holding "/" are dropped, and the folder is emptied after each run.
// "--watch" and "--listen" run until they are interrupted, and "--trace"
// follows a process until then, so all three are dropped too. A "-c"
// pattern goes in whole: the matcher's bounds keep any of them small.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture.h"
#include "quorvel_main.h"

namespace {

constexpr size_t kMaxArgs = 32;

const std::string& run_dir() {
  static const std::string dir = [] {
    const std::string d = fuzz_workdir() + "/run";
    std::filesystem::create_directories(d);
    std::filesystem::create_directories(fuzz_workdir() + "/home");
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_proc_root();
  if (chdir(run_dir().c_str()) != 0) abort();
  setenv("HOME", (fuzz_workdir() + "/home").c_str(), 1);
  // The window and the environment's fallbacks stay out of the runs.
  unsetenv("DISPLAY");
  unsetenv("PEVRA_THEME");
  unsetenv("PEVRA_RENDER_MODE");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args = {"quorvel"};
  std::string arg;
  for (size_t i = 0; i <= size && args.size() <= kMaxArgs; ++i) {
    if (i < size && data[i] != '\0') {
      arg += static_cast<char>(data[i]);
      continue;
    }
    if (arg.find('/') == std::string::npos && arg.compare(0, 7, "--watch") != 0 &&
        arg.compare(0, 8, "--listen") != 0 && arg.compare(0, 7, "--trace") != 0)
      args.push_back(arg);
    arg.clear();
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  const int code = quorvel_main(static_cast<int>(args.size()), argv.data(), fuzz_proc_root().c_str());
  if (code < 0 || code > 3) abort();  // the documented exit codes only (3: --check's unknown)

  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(run_dir(), ec))
    std::filesystem::remove_all(entry.path(), ec);
  return 0;
}
