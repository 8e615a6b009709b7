// The command-line tests' view of the shared runner (program_runner.h),
// decoy processes (decoy.h) and report text (report_text.h), and what only
// they need: the guard of a shared file and a text helper.
#pragma once

#include <optional>
#include <string>

#include "decoy.h"
#include "program_runner.h"
#include "report_text.h"

namespace cli {

// Keeps a file that runs outside any sandbox share (the cache a run without
// HOME keeps) out of the way while it lives: whatever is there (file or
// nothing) is set aside at construction and put back afterwards.
class SetAside {
 public:
  explicit SetAside(std::string path);
  ~SetAside();
  SetAside(const SetAside&) = delete;
  SetAside& operator=(const SetAside&) = delete;

 private:
  std::string path_;
  std::optional<std::string> saved_;
};

// Idle decoys kept alive for the whole test program, so a scan always has
// at least this many processes and "top 10" means exactly ten rows.
constexpr int kIdleProcesses = 10;

// printf into a std::string, for building expected lines.
std::string strf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace cli
