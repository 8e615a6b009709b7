// The consumers the command-line tests hand output to (promtool, the node
// exporter, a shell): found on PATH, run, their words collected.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace cli {

// A path to `name` when it is installed.
std::optional<std::string> tool(const char* name);

struct Said {
  int status = -1;  // as pclose gives it
  std::string text;  // standard output and error together
};

// What a shell command says, and its status.
Said shell(const std::string& command);

bool on_ci();

}  // namespace cli

// `var`, the path of a tool the test needs. Where it is missing the test is
// skipped, except on CI, which installs every tool: there it fails.
#define REQUIRE_TOOL(var, name, package)                                              \
  const std::optional<std::string> var = tool(name);                                  \
  if (!var) {                                                                         \
    ASSERT_FALSE(on_ci()) << name " is missing; CI installs the package " package;    \
    GTEST_SKIP() << name " is not installed (Debian package " package ")";            \
  }
