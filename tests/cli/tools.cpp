/*
 * Runs outside programs through a shell and talks to a server on loopback over plain sockets.
 * http_get wraps http_exchange, which takes one connection through connect_loopback, send_all,
 * read_all and close; tests can also call those steps singly and then own the socket they were
 * given. Failures come back as values (nullopt, -1, false or an empty string) and not as
 * exceptions, so callers have to look at the result. Only promtool_check can record a test failure
 * itself.
 */
#include "tools.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "harness.h"

namespace cli {

std::optional<std::string> tool(const char* name) {
  std::string path = resolve_program(name);
  if (access(path.c_str(), X_OK) == 0) return path;
  return std::nullopt;
}

Said shell(const std::string& command) {
  Said said;
  std::FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return said;
  char buf[4096];
  // Reads until the command closes its output; pclose comes after that, so the command cannot
  // block on a full pipe while it is being waited for.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) said.text.append(buf, n);
  said.status = pclose(p);
  return said;
}

bool on_ci() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

std::optional<Said> promtool_check(const std::string& text) {
  const std::optional<std::string> promtool = tool("promtool");
  if (!promtool) {
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function has one to return.
    EXPECT_FALSE(on_ci()) << "promtool is missing; CI installs the package prometheus";
    return std::nullopt;
  }
  TempDir dir;
  write_file(dir / "scan.prom", text);
  // shell returns only after the command has ended, so the file is still there while promtool
  // reads it; `dir` goes out of scope afterwards.
  return shell(*promtool + " check metrics < " + (dir / "scan.prom"));
}

bool has_line(const std::string& text, const std::string& line) {
  for (const std::string& l : split_lines(text))
    if (l == line) return true;
  return false;
}

int free_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  // The port in `a` is still 0, which lets the kernel choose; getsockname then reads the choice
  // back. If either call fails the result stays 0.
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

int connect_loopback(int port, const char* source) {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  timeval two_seconds{2, 0};
  // Without these limits a silent server would hang the test: a read that waits two seconds fails,
  // which ends read_all.
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &two_seconds, sizeof two_seconds);
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &two_seconds, sizeof two_seconds);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, source, &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Binding first fixes the source address; its port stays 0, so the kernel picks one.
  if (bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(s);
    return -1;
  }
  return s;
}

void close_now(int s) {
  // Lingering on with a time of zero makes close drop unsent data and send a reset, which leaves
  // no TIME_WAIT entry.
  linger reset{1, 0};
  setsockopt(s, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  close(s);
}

bool send_all(int s, const std::string& bytes) {
  return send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::string read_all(int s) {
  std::string reply;
  char buf[65536];
  // The size is tested before each read, so an endless reply stops at 64 MiB plus at most one
  // buffer.
  for (ssize_t n; reply.size() < (64u << 20) && (n = read(s, buf, sizeof buf)) > 0;)
    reply.append(buf, static_cast<size_t>(n));
  return reply;
}

std::string http_exchange(int port, const std::string& request, const char* source) {
  const int s = connect_loopback(port, source);
  if (s < 0) return "";
  std::string reply;
  if (send_all(s, request)) reply = read_all(s);
  close(s);
  return reply;
}

std::string http_get(int port, const std::string& path) {
  // HTTP/1.0 without keep-alive has the server close after its reply, and that is what ends
  // read_all.
  const std::string reply =
      http_exchange(port, "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
  const size_t body = reply.find("\r\n\r\n");
  // The 4 skips the blank line: in "HTTP/1.0 200 OK\r\n\r\nup 1" it is found at 15 and the body
  // starts at 19. The status is not looked at, so an error page's body is returned too.
  return body == std::string::npos ? "" : reply.substr(body + 4);
}

}  // namespace cli
