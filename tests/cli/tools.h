// What the tests that hand the program's output to other tools share: the
// tools themselves, a shell, and a plain HTTP client on loopback.
#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>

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

// `var`, the path of a tool the test needs. Where it is missing the test is
// skipped, except on CI, which installs every tool: there it fails.
#define REQUIRE_TOOL(var, name, package)                                              \
  const std::optional<std::string> var = ::cli::tool(name);                           \
  if (!var) {                                                                         \
    ASSERT_FALSE(::cli::on_ci()) << name " is missing; CI installs the package " package; \
    GTEST_SKIP() << name " is not installed (Debian package " package ")";            \
  }

bool has_line(const std::string& text, const std::string& line);

// A free loopback port: the kernel's choice for a socket closed again.
int free_port();

// Everything 127.0.0.1:`port` answers to `request` until it closes the
// connection (or two seconds pass without a byte); empty when nothing
// answers.
std::string http_exchange(int port, const std::string& request);

// The body of GET `path` from 127.0.0.1:`port`; empty when nothing answers.
std::string http_get(int port, const std::string& path);

}  // namespace cli
