// "--listen": the endpoint a Prometheus server scrapes, asked by plain
// sockets the way good and bad clients ask, and its refusals.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "texts.h"
#include "tools.h"

namespace cli {
namespace {

using std::chrono::milliseconds;

std::string status_line(const std::string& reply) { return reply.substr(0, reply.find("\r\n")); }

// Resident memory of `pid` in KiB, from its status file.
long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word)
    if (word == "VmRSS:") {
      long kib = -1;
      status >> kib;
      return kib;
    }
  return -1;
}

// A running endpoint on a free port, showing one decoy; stopped by SIGTERM
// when the test is done with it.
class Listen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!has_endpoint()) GTEST_SKIP() << "this build has no --listen endpoint";
    port_ = free_port();
    ASSERT_NE(0, port_);
    // Under AddressSanitizer freed memory waits in a quarantine, which
    // would read as growth; the server's own memory is what is measured.
    const char* asan = std::getenv("ASAN_OPTIONS");
    server_ = sb_.start({"--listen", "127.0.0.1:" + std::to_string(port_), "-p", std::to_string(decoy_.pid())},
                        {{"ASAN_OPTIONS", std::string(asan ? asan : "") + ":quarantine_size_mb=0"}});
    ASSERT_TRUE(server_->collect_until(
        [&] { return status_line(http_exchange(port_, "GET / HTTP/1.0\r\n\r\n")) == "HTTP/1.1 200 OK"; },
        milliseconds(10000)))
        << server_->outcome().err;
  }
  // SIGTERM ends it with exit code 0 and nothing said.
  void stop() {
    kill(server_->pid(), SIGTERM);
    ASSERT_TRUE(server_->wait_exit(milliseconds(10000)));
    EXPECT_EQ(0, server_->outcome().code);
    EXPECT_EQ("", server_->outcome().err);
  }
  std::string sample() const {
    return strf("quorvel_open_fds{pid=\"%d\",comm=\"lst-holder\"} 5", decoy_.pid());
  }
  bool scrape_ok(const char* source = "127.0.0.1") const {
    const std::string reply = http_exchange(port_, "GET /metrics HTTP/1.1\r\nHost: q\r\nConnection: close\r\n\r\n", source);
    return status_line(reply) == "HTTP/1.1 200 OK" && reply.find(sample()) != std::string::npos;
  }

  Decoy decoy_{{"lst-holder", 5, -1}};
  Sandbox sb_;
  int port_ = 0;
  std::unique_ptr<RunningProcess> server_;
};

TEST_F(Listen, PathsAndMethods) {
  struct Case {
    std::string request, status, part;  // `part`: a piece of the reply
  } cases[] = {
      {"GET /metrics HTTP/1.1\r\nHost: q\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 OK", sample() + "\n"},
      {"GET /metrics HTTP/1.1\r\nHost: q\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 OK",
       "Content-Type: text/plain; version=0.0.4; charset=utf-8\r\n"},
      {"GET /metrics?x=1 HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", "\nquorvel_scan_duration_seconds "},
      {"GET / HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", "<a href=\"/metrics\">"},
      {"POST /metrics HTTP/1.0\r\nContent-Length: 3\r\n\r\nabc", "HTTP/1.1 405 Method Not Allowed",
       "Allow: GET, HEAD\r\n"},
      {"DELETE / HTTP/1.0\r\n\r\n", "HTTP/1.1 405 Method Not Allowed", "Allow: GET, HEAD\r\n"},
      {"GET /metrics/ HTTP/1.0\r\n\r\n", "HTTP/1.1 404 Not Found", ""},
      {"GET /favicon.ico HTTP/1.0\r\n\r\n", "HTTP/1.1 404 Not Found", ""},
  };
  for (const Case& c : cases) {
    const std::string reply = http_exchange(port_, c.request);
    EXPECT_EQ(c.status, status_line(reply)) << c.request;
    EXPECT_NE(std::string::npos, reply.find(c.part)) << c.request << reply;
  }
  // Two requests on one connection, the first kept alive.
  const std::string both = http_exchange(
      port_, "GET / HTTP/1.1\r\nHost: q\r\n\r\nGET /metrics HTTP/1.1\r\nHost: q\r\nConnection: close\r\n\r\n");
  EXPECT_NE(std::string::npos, both.find("</html>\nHTTP/1.1 200 OK\r\n")) << both;
  EXPECT_NE(std::string::npos, both.find(sample())) << both;
  // The filters shape the scrape: the decoy is the only process in it.
  const std::string metrics = http_get(port_, "/metrics");
  EXPECT_EQ(std::string::npos, metrics.find("quorvel_open_fds{pid=\"1\","));
  // HEAD: the headers of the scrape and no body.
  const std::string head = http_exchange(port_, "HEAD /metrics HTTP/1.0\r\n\r\n");
  EXPECT_EQ("HTTP/1.1 200 OK", status_line(head));
  EXPECT_EQ(head.size() - 4, head.find("\r\n\r\n")) << head;
  stop();
}

// Garbage, an oversized request, silent, half-closed and never-reading
// clients, a flood from one address: none gets a scrape's answer it should
// not, none keeps another client from its scrape, and ten thousand of them
// leave the server's memory where it was.
TEST_F(Listen, HostileClientsAreBounded) {
  for (const std::string& request :
       {std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11), std::string("\r\n\r\n"),
        std::string("GET /metrics HTTP/9.9\r\n\r\n"), std::string("GET\x00/ HTTP/1.0\r\n\r\n", 19),
        "GET /metrics HTTP/1.0\r\nX-Big: " + std::string(100000, 'a') + "\r\n\r\n",
        "GET /" + std::string(100000, 'a') + " HTTP/1.0\r\n\r\n"}) {
    const std::string reply = http_exchange(port_, request);
    EXPECT_EQ(std::string::npos, reply.find(" 200 OK")) << request.substr(0, 40) << "\n" << reply;
    EXPECT_TRUE(scrape_ok()) << "after " << request.substr(0, 40);
  }

  // Half-closed after the request: the answer still comes.
  const int half = connect_loopback(port_);
  ASSERT_GE(half, 0);
  const std::string get = "GET /metrics HTTP/1.0\r\n\r\n";
  ASSERT_TRUE(send_all(half, get));
  shutdown(half, SHUT_WR);
  EXPECT_NE(std::string::npos, read_all(half).find(sample()));
  close_now(half);

  // A flood of silent connections from one address, and readers that never
  // read: another address still scrapes, and the silent ones are dropped.
  std::vector<int> silent;
  for (int i = 0; i < 40; ++i) {
    const int s = connect_loopback(port_);
    if (s < 0) continue;
    if (i % 2 == 0) send_all(s, "GET /metrics HTTP/1.1\r\nHost:");  // a request never finished
    if (i % 5 == 0) send_all(s, get);  // the answer never read
    silent.push_back(s);
  }
  EXPECT_TRUE(scrape_ok("127.0.0.2"));

  // Ten thousand short-lived connections, after a warm-up of a thousand.
  const auto churn = [&](int n) {
    for (int i = 0; i < n; ++i) {
      const int s = connect_loopback(port_, "127.0.0.3");
      if (s < 0) continue;
      if (i % 3 == 0) send_all(s, "GET / HTTP/1.1\r\n");
      if (i % 3 == 1) send_all(s, "\x01\x02garbage\r\n\r\n");
      close_now(s);
    }
  };
  churn(1000);
  const long before = resident_kib(server_->pid());
  churn(10000);
  const long after = resident_kib(server_->pid());
  ASSERT_GT(before, 0);
  EXPECT_LT(after - before, 2048) << "KiB resident before " << before << ", after " << after;
  EXPECT_TRUE(scrape_ok("127.0.0.4"));

  // The server drops the silent ones (after its idle timeout), so the flood
  // cannot keep its address's slots.
  for (int s : silent) {
    timeval wait_long{30, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait_long, sizeof wait_long);
    char buf[65536];
    ssize_t n;
    for (int reads = 0; reads < 1000 && (n = read(s, buf, sizeof buf)) > 0; ++reads) {
    }
    // An end, or a reset where the server closed with our bytes unread.
    EXPECT_TRUE(n == 0 || (n < 0 && errno == ECONNRESET))
        << "a silent connection was not closed by the server: " << std::strerror(errno);
    close_now(s);
  }
  EXPECT_TRUE(scrape_ok());
  stop();
}

// Whether a thread of `pid` sits in the system call `number`, as its
// task's syscall file says.
bool thread_in_syscall(pid_t pid, long number) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
    std::ifstream call(task.path() / "syscall");
    long n = -1;
    if (call >> n && n == number) return true;
  }
  return false;
}

// A scrape that arrives while a scan runs gets that scan's text. The scan
// is held where it opens a process's name, a FIFO in a made-up table, until
// the test writes the name; meanwhile a second scrape waits for it.
TEST(ListenShared, ScrapesDuringAScanShareItsResult) {
  if (!has_endpoint()) GTEST_SKIP() << "this build has no --listen endpoint";
#if !defined(__x86_64__)
  GTEST_SKIP() << "the threads' system calls are read by their x86-64 numbers";
#else
  constexpr long kOpenat = 257, kFutex = 202;
  TempDir root;
  write_file(root / "1/fd/0", "");
  const std::string comm = root / "1/comm";
  ASSERT_EQ(0, mkfifo(comm.c_str(), 0600));
  Sandbox sb;
  const int port = free_port();
  auto server = sb.start({"--listen", "127.0.0.1:" + std::to_string(port), "--proc-root", root.path()});
  ASSERT_TRUE(server->collect_until(
      [&] { return status_line(http_exchange(port, "GET / HTTP/1.0\r\n\r\n")) == "HTTP/1.1 200 OK"; },
      milliseconds(10000)));
  const auto name_the_process = [&](const std::string& name) {
    const int fifo = open(comm.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fifo, 0) << std::strerror(errno);
    ASSERT_TRUE(write(fifo, name.data(), name.size()) == static_cast<ssize_t>(name.size()));
    close(fifo);
  };
  const std::string get = "GET /metrics HTTP/1.0\r\n\r\n";
  const int first = connect_loopback(port);
  ASSERT_TRUE(send_all(first, get));
  const bool held = server->collect_until([&] { return thread_in_syscall(server->pid(), kOpenat); },
                                          milliseconds(10000));
  if (!held) GTEST_SKIP() << "the scan did not wait at the FIFO";
  const int second = connect_loopback(port);
  ASSERT_TRUE(send_all(second, get));
  ASSERT_TRUE(server->collect_until([&] { return thread_in_syscall(server->pid(), kFutex); },
                                    milliseconds(10000)))
      << "the second scrape never waited";
  name_the_process("shared\n");
  const std::string a = read_all(first), b = read_all(second);
  close_now(first);
  close_now(second);
  const auto stamp = [](const std::string& reply) {
    const size_t at = reply.find("\nquorvel_scan_timestamp_seconds ");
    return at == std::string::npos ? std::string("none") : reply.substr(at, reply.find('\n', at + 1) - at);
  };
  EXPECT_NE(std::string::npos, a.find("comm=\"shared\"")) << a;
  EXPECT_EQ(stamp(a), stamp(b)) << a << b;
  EXPECT_EQ(a.substr(a.find("\r\n\r\n")), b.substr(b.find("\r\n\r\n"))) << "one scan, one text";

  // A scrape after it scans anew.
  const int third = connect_loopback(port);
  ASSERT_TRUE(send_all(third, get));
  ASSERT_TRUE(server->collect_until([&] { return thread_in_syscall(server->pid(), kOpenat); },
                                    milliseconds(10000)));
  name_the_process("again\n");
  EXPECT_NE(std::string::npos, read_all(third).find("comm=\"again\"")) << "a new scan";
  close_now(third);
  kill(server->pid(), SIGTERM);
  EXPECT_TRUE(server->wait_exit(milliseconds(10000)));
  EXPECT_EQ(0, server->outcome().code);
#endif
}

// A scan that fails is the scrape's failure (Prometheus marks the target
// down), with the scanner's line as the body; the server goes on.
TEST(ListenShared, AFailedScanIsAServerError) {
  if (!has_endpoint()) GTEST_SKIP() << "this build has no --listen endpoint";
  TempDir root;
  Sandbox sb;
  const int port = free_port();
  auto server = sb.start({"--listen", "127.0.0.1:" + std::to_string(port), "--proc-root", root / "gone"});
  std::string reply;
  EXPECT_TRUE(server->collect_until(
      [&] { return !(reply = http_exchange(port, "GET /metrics HTTP/1.0\r\n\r\n")).empty(); },
      milliseconds(10000)));
  EXPECT_EQ("HTTP/1.1 500 Internal Server Error", status_line(reply));
  EXPECT_NE(std::string::npos,
            reply.find("\r\n\r\nquorvel: " + (root / "gone") + ": No such file or directory\n"))
      << reply;
  kill(server->pid(), SIGTERM);
  EXPECT_TRUE(server->wait_exit(milliseconds(10000)));
  EXPECT_EQ(0, server->outcome().code);
}

// Argument and start-up errors: one line, exit 2, before anything is served.
TEST(ListenErrors, OneLineAndExitTwo) {
  Sandbox sb;
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--listen"}, "quorvel: error: --listen needs [ADDR:]PORT\n"},
      {{"--listen", "0"}, "quorvel: error: invalid --listen '0' (want [ADDR:]PORT, PORT 1 to 65535)\n"},
      {{"--listen=65536"}, "quorvel: error: invalid --listen '65536' (want [ADDR:]PORT, PORT 1 to 65535)\n"},
      {{"--listen", "::1:9100"}, "quorvel: error: invalid --listen '::1:9100' (want [ADDR:]PORT, PORT 1 to 65535)\n"},
      {{"--listen", "127.0.0.1:"}, "quorvel: error: invalid --listen '127.0.0.1:' (want [ADDR:]PORT, PORT 1 to 65535)\n"},
      {{"--listen", "9100", "--textfile", "q.prom"}, "quorvel: error: --listen cannot go with --textfile\n"},
      {{"--listen", "9100", "--format", "json"}, "quorvel: error: --listen cannot go with --format other than prom\n"},
      {{"--listen", "9100", "--watch", "1"}, "quorvel: error: --listen cannot go with --watch\n"},
      {{"--listen", "9100", "--trend"}, "quorvel: error: --listen cannot go with --trend\n"},
      {{"--listen", "9100", "--trace", "1"}, "quorvel: error: --listen cannot go with --trace\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = sb.run(c.args);
    EXPECT_EQ(2, o.code) << c.err;
    EXPECT_EQ("", o.out);
    EXPECT_EQ(c.err, o.err);
  }

  // Under --check an argument error is the check's own verdict.
  const Outcome check = sb.run({"--listen", "9100", "--check"});
  EXPECT_EQ(3, check.code);
  EXPECT_EQ("QUORVEL UNKNOWN - --listen cannot go with --check\n", check.out);

  if (!has_endpoint()) {
    const Outcome refused = sb.run({"--listen", "127.0.0.1:9100"});
    EXPECT_EQ(2, refused.code);
    EXPECT_EQ("quorvel: error: --listen is not in this build (it needs Linux and libmicrohttpd)\n", refused.err);
    return;
  }
  // A port another socket holds, and an address this machine does not have.
  const int holder = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(holder, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(0, bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a));
  ASSERT_EQ(0, listen(holder, 1));
  ASSERT_EQ(0, getsockname(holder, reinterpret_cast<sockaddr*>(&a), &len));
  const std::string port = std::to_string(ntohs(a.sin_port));
  const Outcome busy = sb.run({"--listen", "127.0.0.1:" + port});
  close(holder);
  EXPECT_EQ(2, busy.code);
  EXPECT_EQ("quorvel: error: cannot listen on 127.0.0.1:" + port + ": Address already in use\n", busy.err);
  // A privileged port, for a user without the right to it.
  std::ifstream unprivileged("/proc/sys/net/ipv4/ip_unprivileged_port_start");
  int first_free = 0;
  if (geteuid() == 0 && unprivileged >> first_free && first_free > 80) {
    const Outcome denied = sb.run_as(65534, {"--listen", "127.0.0.1:80"});
    EXPECT_EQ(2, denied.code);
    EXPECT_EQ("quorvel: error: cannot listen on 127.0.0.1:80: Permission denied\n", denied.err);
  }
  const Outcome bad = sb.run({"--listen", "[fe80::zz]:" + port});
  EXPECT_EQ(2, bad.code);
  EXPECT_EQ("quorvel: error: invalid --listen address 'fe80::zz' (want an IP address)\n", bad.err);
}

// The exporter's unit in the tree: systemd finds nothing to say about it,
// rates its exposure at 2.0 or better, and its command with the Debian
// defaults file's arguments serves the scrape.
TEST(ExporterUnit, VerifiesAndItsCommandServes) {
  if (!has_endpoint()) GTEST_SKIP() << "this build has no --listen endpoint";
  const std::optional<std::string> analyze = tool("systemd-analyze");
  if (!analyze) GTEST_SKIP() << "systemd-analyze is not installed (no systemd here)";
  std::string unit = read_file(QUORVEL_DIST_DIR "/systemd/quorvel-exporter.service").value_or("");
  const std::string defaults = read_file(QUORVEL_DIST_DIR "/debian/quorvel-exporter.default").value_or("");
  const std::string program = "/usr/bin/quorvel";
  const size_t at = unit.find("ExecStart=" + program + " --listen ${LISTEN} $ARGS\n");
  ASSERT_NE(std::string::npos, at) << unit;
  // systemd splits a command at spaces, which the checkout's path may hold:
  // the unit runs the program through a link of the test's own.
  TempDir dir;
  ASSERT_EQ(0, symlink(std::getenv("QUORVEL_BIN"), (dir / "quorvel").c_str()));
  unit.replace(at + 10, program.size(), dir / "quorvel");
  write_file(dir / "quorvel-exporter.service", unit);
  const Said verify = shell(*analyze + " verify " + (dir / "quorvel-exporter.service"));
  EXPECT_EQ(0, verify.status) << verify.text;
  EXPECT_EQ("", verify.text);
  const Said security =
      shell(*analyze + " security --offline=true --threshold=20 " + (dir / "quorvel-exporter.service"));
  EXPECT_EQ(0, security.status) << security.text;

  // ARGS as the defaults file gives them, the address one of ours.
  std::vector<std::string> args;
  for (const std::string& line : split_lines(defaults))
    if (line.rfind("ARGS=\"", 0) == 0) {
      std::istringstream words(line.substr(6, line.size() - 7));
      for (std::string w; words >> w;) args.push_back(w);
    }
  EXPECT_EQ((std::vector<std::string>{"-n", "20"}), args);
  const int port = free_port();
  args.insert(args.begin(), {"--listen", "127.0.0.1:" + std::to_string(port)});
  Sandbox sb;
  auto server = sb.start(args);
  std::string metrics;
  EXPECT_TRUE(server->collect_until(
      [&] { return (metrics = http_get(port, "/metrics")).find("\nquorvel_scan_duration_seconds ") != std::string::npos; },
      milliseconds(10000)))
      << server->outcome().err;
  kill(server->pid(), SIGTERM);
  EXPECT_TRUE(server->wait_exit(milliseconds(10000)));
  EXPECT_EQ(0, server->outcome().code);
}

}  // namespace
}  // namespace cli
