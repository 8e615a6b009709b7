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

// What `promtool check metrics` says of the Prometheus text `text`; nullopt
// where promtool is missing (a failure on CI, which installs it).
std::optional<Said> promtool_check(const std::string& text);

bool has_line(const std::string& text, const std::string& line);

// A free loopback port: the kernel's choice for a socket closed again.
int free_port();

// A TCP connection to 127.0.0.1:`port` from the loopback address `source`;
// -1 when it cannot be made. Closed with close_now.
int connect_loopback(int port, const char* source = "127.0.0.1");

// Closes `s` with a reset rather than the orderly end, so that no state of
// it stays behind on our side.
void close_now(int s);

// Sends `bytes` on `s`, without a SIGPIPE where the peer has closed it;
// false when not all of them went.
bool send_all(int s, const std::string& bytes);

// Everything that arrives on `s` until the peer closes it (or two seconds
// pass without a byte).
std::string read_all(int s);

// Everything 127.0.0.1:`port` answers to `request` (sent from `source`)
// until it closes the connection; empty when nothing answers.
std::string http_exchange(int port, const std::string& request, const char* source = "127.0.0.1");

// The body of GET `path` from 127.0.0.1:`port`; empty when nothing answers.
std::string http_get(int port, const std::string& path);

}  // namespace cli
