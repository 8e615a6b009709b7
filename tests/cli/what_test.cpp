// What the descriptors are, against holders the test starts with exactly
// the descriptors it opens: kinds from the files themselves, sockets with
// their endpoints and states from their namespace's tables.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "harness.h"

namespace cli {
namespace {

using V = std::vector<std::string>;

// A decoy that keeps exactly the descriptors `keep` of the test (same
// numbers) and what `setup` (when given) opens in it after the others are
// closed.
DecoyConfig holding(const std::vector<int>& keep, const char* comm, bool (*setup)(int report) = nullptr) {
  DecoyConfig config{comm};
  config.keep = keep;
  // A plain function pointer carries no state, so a setup that learns something while it runs,
  // such as a port the kernel chose, has to send it back as text through `report`.
  config.setup = setup;
  return config;
}

// Closes the test's own copies once a holder has them.
void close_all(const std::vector<int>& fds) {
  // Only this process's references go away. The holder has its own, so the files and connections
  // stay open there.
  for (int fd : fds) close(fd);
}

// The kernel fills in the family, and that picks which address struct holds the port. This is how
// a test learns the number after binding to port 0.
int port_of(int fd) {
  sockaddr_storage a{};
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  return a.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port)
                                 : ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
}

// Port 0 lets bind pick a free port, which port_of then reads back; a client passes the real
// number.
sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// Returns -1 on failure. The backlog lets the kernel finish a handshake before anyone calls
// accept, so one thread can connect first and accept afterwards.
int tcp_listener() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in a = loopback(0);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || listen(fd, 8) != 0) return -1;
  return fd;
}

int tcp_client(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in a = loopback(port);
  return connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 ? fd : -1;
}

// Binds and listens under a file path or an abstract name, and returns -1 on failure. An abstract
// name is marked by a zero byte in front, which the zeroed struct already supplies, so the text is
// copied from index 1. The name has to fit in sun_path, since nothing here shortens it.
int unix_bound(const std::string& name, bool abstract) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path + (abstract ? 1 : 0), name.data(), name.size());
  // In an abstract name every byte within the length counts, so passing sizeof a would append
  // zeros to the name. With a 12-letter abstract name the length is 2 for the family, 1 for the
  // zero byte and 12 for the text: 15 on Linux.
  const socklen_t n = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + (abstract ? 1 : 0));
  if (bind(fd, reinterpret_cast<const sockaddr*>(&a), n) != 0 || listen(fd, 1) != 0) return -1;
  return fd;
}

// The listing's lines by descriptor number.
std::map<int, std::string> listing_lines(const std::string& out) {
  // Lines that don't start with a digit, such as a header, are dropped. atoi stops at the first
  // non-digit, so a line starting "7      file" gets key 7. Keying by number makes the comparison
  // independent of the order of the output, while a missing or extra descriptor still fails it.
  std::map<int, std::string> lines;
  for (const std::string& line : split_lines(out))
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') lines[std::atoi(line.c_str())] = line;
  return lines;
}

// Builds the exact line the listing must print: the number padded to 6 and the kind to 8, each
// followed by a space. Tests compare whole lines, so a change in the tool's column widths has to
// be repeated here.
std::string listing_line(int fd, const char* kind, const std::string& target) {
  return strf("%-6d %-8s %s", fd, kind, target.c_str());
}

// `line` with every loopback port but `port` as "*".
std::string ephemeral_masked(std::string line, int port) {
  for (const char* side : {"tcp 127.0.0.1:", "-> 127.0.0.1:"}) {
    const size_t at = line.find(side);
    if (at == std::string::npos) continue;
    // If the digits run to the end of the line, `end` is npos and the count is huge; compare and
    // replace both clamp it to the end of the string.
    const size_t begin = at + std::strlen(side), end = line.find_first_not_of("0123456789", begin);
    if (line.compare(begin, end - begin, std::to_string(port)) != 0) line.replace(begin, end - begin, "*");
  }
  return line;
}

TEST(WhatKinds, FromTheFileItselfNotItsName) {
  if (under_runner()) GTEST_SKIP() << "refused under Wine (LeakPlatform)";
  TempDir dir;
  const std::string shm = "/dev/shm/quorvel-what-" + std::to_string(getpid());
  // A live file whose real name ends the way the kernel marks an unlinked one. It must still be
  // listed as "file", which a check of the link text alone would get wrong.
  write_file(dir / "x (deleted)", "live");
  write_file(dir / "gone", std::string(12345, 'g'));
  ASSERT_EQ(0, mkfifo((dir / "fifo").c_str(), 0600));
  const int d = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  const int live = open((dir / "x (deleted)").c_str(), O_RDONLY);
  const int gone = open((dir / "gone").c_str(), O_RDONLY);
  // On Linux, opening a fifo for both reading and writing returns at once; opening it only for
  // reading would wait for a writer.
  const int fifo = open((dir / "fifo").c_str(), O_RDWR);
  // O_EXCL makes the open fail if the name already exists, so the test can't pick up another file
  // by accident.
  const int s = open(shm.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  // The file is removed after it was opened and before the tool runs, so the descriptor refers to
  // a file without a name.
  unlink((dir / "gone").c_str());
  const std::vector<int> fds = {d, live, gone, fifo, s};
  for (int fd : fds) ASSERT_GE(fd, 0);
  const Decoy h(holding(fds, "qv-kinds2"));
  close_all(fds);
  unlink(shm.c_str());  // the holder keeps it open; the kind is "deleted" once unlinked
  Sandbox sb;
  const Outcome o = sb.run({"--fds", std::to_string(h.pid())});
  ASSERT_EQ(0, o.code) << o.err;
  // The whole map is compared, so a descriptor the holder has beyond these five fails the test as
  // well.
  const std::map<int, std::string> want = {
      {d, listing_line(d, "dir", dir.path())},
      {live, listing_line(live, "file", dir / "x (deleted)")},
      {gone, listing_line(gone, "deleted", dir / "gone (deleted)")},
      {fifo, listing_line(fifo, "fifo", dir / "fifo")},
      {s, listing_line(s, "deleted", shm + " (deleted)")},
  };
  EXPECT_EQ(want, listing_lines(o.out)) << o.out;
}

// A regular file that still has its name under /dev/shm is shared memory.
TEST(WhatKinds, SharedMemoryAndADeviceOutsideDev) {
  if (under_runner()) GTEST_SKIP() << "refused under Wine (LeakPlatform)";
  TempDir dir;
  const std::string shm = "/dev/shm/quorvel-what-" + std::to_string(getpid());
  const int s = open(shm.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(s, 0);
  std::vector<int> fds = {s};
  // The node sits in the temporary directory, so its kind has to come from the file type and not
  // from a path under /dev. When mknod or the open is refused, `dev` stays -1 and only the shared
  // memory row is expected.
  const bool made = mknod((dir / "null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  const int dev = made ? open((dir / "null").c_str(), O_RDONLY) : -1;
  if (dev >= 0) fds.push_back(dev);
  const Decoy h(holding(fds, "qv-shm"));
  close_all(fds);
  Sandbox sb;
  const Outcome o = sb.run({"--fds", std::to_string(h.pid())});
  // Removed only after the run: while the name exists the kind is "shm", and unlinking it earlier
  // would turn the row into "deleted".
  unlink(shm.c_str());
  ASSERT_EQ(0, o.code) << o.err;
  std::map<int, std::string> want = {{s, listing_line(s, "shm", shm)}};
  if (dev >= 0) want[dev] = listing_line(dev, "device", dir / "null");
  EXPECT_EQ(want, listing_lines(o.out)) << o.out;
  // The skip comes last so that the shared memory row has already been checked.
  if (dev < 0) GTEST_SKIP() << "mknod refused (" << std::strerror(EPERM) << "): the device row needs root";
}

// The holder of every kind of socket the tables tell apart, its TCP
// connections on loopback in the three states a leak shows.
struct SocketHolder {
  // Members are destroyed in reverse order, so the directory with the socket file outlives
  // `holder`.
  TempDir dir;
  // After the constructor these numbers name descriptors in the holder, not in the test, which has
  // closed its copies. A -1 marks one that could not be opened.
  int listener = -1, client = -1, accepted = -1, closing = -1, udp = -1, named = -1, abstract = -1;
  int pair[2] = {-1, -1};
  std::string abstract_name = "qv-what-" + std::to_string(getpid());
  int port = 0, udp_port = 0;
  std::unique_ptr<Decoy> holder;

  SocketHolder() {
    listener = tcp_listener();
    port = port_of(listener);
    client = tcp_client(port);
    // Connections are accepted in the order they arrived. Accepting here, before `closing`
    // connects, pairs `accepted` with `client` and leaves the next accept for `closing`.
    accepted = accept(listener, nullptr, nullptr);
    closing = tcp_client(port);
    // The server closes its end: the holder's end waits in CLOSE_WAIT once
    // the FIN is in, which a read of 0 bytes tells.
    close(accept(listener, nullptr, nullptr));
    pollfd p = {closing, POLLIN, 0};
    // Waits up to ten seconds for the close to arrive. Without the wait the tool could run too
    // early and still find the connection established.
    poll(&p, 1, 10000);
    char c;
    recv(closing, &c, 1, MSG_PEEK);
    udp = socket(AF_INET6, SOCK_DGRAM, 0);
    // The port stays zero from the initialiser, so the kernel chooses it and port_of reads it back
    // through the IPv6 branch.
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    bind(udp, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    udp_port = port_of(udp);
    named = unix_bound(dir / "app.sock", false);
    abstract = unix_bound(abstract_name, true);
    socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
    const std::vector<int> fds = all();
    // The holder is a fork and inherits the descriptors, so it must be started before the test
    // closes its own copies.
    holder = std::make_unique<Decoy>(holding(fds, "qv-sockets"));
    close_all(fds);
  }
  std::vector<int> all() const { return {listener, client, accepted, closing, udp, named, abstract, pair[0], pair[1]}; }
};

TEST(WhatSockets, EndpointsAndStatesFromTheTables) {
  if (under_runner()) GTEST_SKIP() << "refused under Wine (LeakPlatform)";
  SocketHolder s;
  // ASSERT macros can't be used in a constructor, so what SocketHolder opened is checked here.
  // Only the numbers are compared; the descriptors themselves are already closed in this process.
  for (int fd : s.all()) ASSERT_GE(fd, 0);
  const std::string pid = std::to_string(s.holder->pid());
  Sandbox sb;
  Outcome o = sb.run({"--fds", pid});
  ASSERT_EQ(0, o.code) << o.err;
  const std::string server = strf("127.0.0.1:%d", s.port);
  const std::string udp = strf("[::1]:%d", s.udp_port);
  // The ports the test's copies had are the holder's: the same sockets.
  const std::map<int, std::string> want = {
      {s.listener, listing_line(s.listener, "tcp", "tcp " + server + " listen")},
      {s.client, listing_line(s.client, "tcp", strf("tcp 127.0.0.1:%s -> %s established", "*", server.c_str()))},
      {s.accepted, listing_line(s.accepted, "tcp", strf("tcp %s -> 127.0.0.1:%s established", server.c_str(), "*"))},
      {s.closing, listing_line(s.closing, "tcp", strf("tcp 127.0.0.1:%s -> %s close_wait", "*", server.c_str()))},
      {s.udp, listing_line(s.udp, "udp", "udp " + udp)},
      {s.named, listing_line(s.named, "unix", "unix " + (s.dir / "app.sock"))},
      {s.abstract, listing_line(s.abstract, "unix", "unix @" + s.abstract_name)},
      {s.pair[0], listing_line(s.pair[0], "unix", "unix")},
      {s.pair[1], listing_line(s.pair[1], "unix", "unix")},
  };
  // The clients' own ports are the kernel's choice: read them back from
  // the line and check the rest exactly.
  std::map<int, std::string> got = listing_lines(o.out);
  // Lines without a loopback TCP endpoint, such as the udp and unix ones, pass through unchanged,
  // and the listener keeps its port because it equals s.port.
  for (auto& entry : got) entry.second = ephemeral_masked(entry.second, s.port);
  EXPECT_EQ(want, got) << o.out;

  o = sb.run({"--types", "-p", pid});
  ASSERT_EQ(0, o.code) << o.err;
  // The nine descriptors by type: `named`, `abstract` and both ends of `pair` are the 4 unix ones,
  // and `client` and `accepted` are the two ends of one established connection. Larger counts come
  // first, and the three equal ones stand in name order.
  EXPECT_EQ("       types: 4 unix, 2 tcp:established, 1 tcp:close_wait, 1 tcp:listen, 1 udp\n", split_lines(o.out).back() + "\n")
      << o.out;
}

// Started in a namespace of its own, a holder's sockets are in that
// namespace's tables only; one run reads both namespaces'.
bool own_namespace(int report) {
  // A new network namespace takes a privilege the test may not have. The refusal goes out as text
  // and the setup still returns true, so the test can skip instead of failing.
  if (unshare(CLONE_NEWNET) != 0) {
    (void)!write(report, "unshare refused", 15);
    return true;
  }
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || listen(fd, 1) != 0) return false;
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  char text[32];
  // The text is the descriptor and the port, such as "3 40001", which the test takes apart with
  // sscanf. Two numbers of this kind fit easily in 32 bytes.
  const int len = std::snprintf(text, sizeof text, "%d %d", fd, ntohs(a.sin_port));
  return write(report, text, static_cast<size_t>(len)) == len;
}

TEST(WhatSockets, AContainersFromItsOwnNamespace) {
  if (under_runner()) GTEST_SKIP() << "refused under Wine (LeakPlatform)";
  const Decoy inside(holding({}, "qv-netns", own_namespace));
  // Has to be checked before the report is parsed, because the refusal text holds no numbers.
  if (inside.report() == "unshare refused") GTEST_SKIP() << "no network namespace of our own: unshare refused";
  int fd = -1, port = 0;
  ASSERT_EQ(2, std::sscanf(inside.report().c_str(), "%d %d", &fd, &port)) << inside.report();
  // This listener lives in the test's own namespace and is inherited by the second holder, so the
  // two holders' sockets are in different tables.
  const int host_listener = tcp_listener();
  const Decoy outside(holding({host_listener}, "qv-hostns"));
  close(host_listener);
  Sandbox sb;
  Outcome o = sb.run({"--fds", std::to_string(inside.pid())});
  ASSERT_EQ(0, o.code) << o.err;
  EXPECT_EQ((std::map<int, std::string>{{fd, listing_line(fd, "tcp", strf("tcp 0.0.0.0:%d listen", port))}}),
            listing_lines(o.out));
  o = sb.run({"--types", "-p", strf("%d,%d", inside.pid(), outside.pid())});
  ASSERT_EQ(0, o.code) << o.err;
  const std::vector<std::string> lines = split_lines(o.out);
  // A header, then for each holder a row followed by its types line, which puts the types at index
  // 2 and 4. A run that read only one namespace's tables could not give the state of both
  // listeners.
  ASSERT_EQ(5u, lines.size()) << o.out;
  EXPECT_EQ("       types: 1 tcp:listen", lines[2]);
  EXPECT_EQ("       types: 1 tcp:listen", lines[4]);
}

// Repeated targets, a deleted file held twice and one held once: the
// summary counts them, --deleted sizes them, JSON carries the same.
TEST(WhatRepeats, SummaryAndDeletedFiles) {
  if (under_runner()) GTEST_SKIP() << "refused under Wine (LeakPlatform)";
  TempDir dir;
  write_file(dir / "app.log", "log");
  write_file(dir / "gone", std::string(12345, 'g'));
  write_file(dir / "small", std::string(2048, 's'));
  // Later checks use positions in this list: 0 to 2 are app.log, 3 to 5 the connections, 6 and 7
  // the file held twice, 8 the small file, 9 and 10 the pipe. A new descriptor belongs at the end,
  // or those indexes must change.
  std::vector<int> fds;
  for (int i = 0; i < 3; ++i) fds.push_back(open((dir / "app.log").c_str(), O_RDONLY));
  const int listener = tcp_listener();
  const int port = port_of(listener);
  for (int i = 0; i < 3; ++i) {
    const int client = tcp_client(port);
    // Closing the server's end at once is what moves the client's end to CLOSE_WAIT. The client
    // stays open and goes into the list.
    close(accept(listener, nullptr, nullptr));
    pollfd p = {client, POLLIN, 0};
    poll(&p, 1, 10000);  // the FIN is in: CLOSE_WAIT
    fds.push_back(client);
  }
  close(listener);
  const int gone = open((dir / "gone").c_str(), O_RDONLY);
  // dup gives a second descriptor for the same file, so the file has two rows but its bytes must
  // be counted once.
  fds.insert(fds.end(), {gone, dup(gone), open((dir / "small").c_str(), O_RDONLY)});
  unlink((dir / "gone").c_str());
  unlink((dir / "small").c_str());
  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  fds.insert(fds.end(), {ends[0], ends[1]});
  for (int fd : fds) ASSERT_GE(fd, 0);
  const Decoy h(holding(fds, "qv-deleted"));
  close_all(fds);
  const std::string pid = std::to_string(h.pid());
  Sandbox sb;
  Outcome o = sb.run({"--fds", pid, "--summary"});
  EXPECT_EQ(0, o.code) << o.err;
  // Rows are ordered by count, then by kind. The three connections have different local ports, so
  // they can only fall into one group because the target shows just the remote end. The two pipe
  // ends are counted together without a target.
  EXPECT_EQ(strf("3  file            %s\n", (dir / "app.log").c_str()) +
                strf("3  tcp:close_wait  -> 127.0.0.1:%d\n", port) +
                strf("2  deleted         %s (deleted)\n", (dir / "gone").c_str()) + "2  pipe\n" +
                strf("1  deleted         %s (deleted)\n", (dir / "small").c_str()),
            o.out);
  o = sb.run({"--fds", pid, "--summary", "--format", "json"});
  const nlohmann::json summary = nlohmann::json::parse(o.out);
  EXPECT_EQ(h.pid(), summary["pid"]);
  ASSERT_EQ(5u, summary["summary"].size());
  EXPECT_EQ(3, summary["summary"][1]["count"]);
  EXPECT_EQ("tcp:close_wait", summary["summary"][1]["kind"]);
  EXPECT_EQ(strf("-> 127.0.0.1:%d", port), summary["summary"][1]["target"]);
  // Index 3 is the pipe group, which has no target: JSON carries null there instead of an empty
  // string.
  EXPECT_TRUE(summary["summary"][3]["target"].is_null());

  o = sb.run({"--deleted", "-p", pid});
  EXPECT_EQ(0, o.code) << o.err;
  // One expected row of the --deleted table. The short size is in units of 1024: 12345 / 1024 is
  // about 12.06, printed "12K", while 2048 is printed "2.0K".
  const auto row = [&](int fd, long long size, const char* human, const char* name) {
    return strf("%-6s %-20s %6d %14lld %6s  %s\n", pid.c_str(), "qv-deleted", fd, size, human, (dir / name).c_str());
  };
  // Equal sizes in descriptor order.
  EXPECT_EQ("PID    COMMAND                  FD                  SIZE  PATH\n" +
                row(std::min(fds[6], fds[7]), 12345, "12K", "gone") + row(std::max(fds[6], fds[7]), 12345, "12K", "gone") + row(fds[8], 2048, "2.0K", "small") +
                "2 deleted files hold 14K (14393 bytes)\n",
            o.out);
  o = sb.run({"--deleted", "-c", "^qv-deleted$", "--format", "json"});
  const nlohmann::json deleted = nlohmann::json::parse(o.out);
  // Two files although three rows follow: the count is of distinct files, not of descriptors.
  EXPECT_EQ(2, deleted["files"]);
  EXPECT_EQ(14393, deleted["bytes"]);
  ASSERT_EQ(3u, deleted["deleted"].size());
  EXPECT_EQ(fds[8], deleted["deleted"][2]["fd"]);
  EXPECT_EQ(2048, deleted["deleted"][2]["size"]);
  EXPECT_EQ(dir / "small", deleted["deleted"][2]["path"]);
  EXPECT_EQ("qv-deleted", deleted["deleted"][2]["comm"]);

  o = sb.run({"--fds", pid, "--format", "ndjson"});
  const std::vector<std::string> lines = split_lines(o.out);
  ASSERT_EQ(fds.size(), lines.size()) << o.out;
  std::map<int, nlohmann::json> by_fd;
  // Each line must parse as a JSON object of its own. Indexing them by descriptor lets the checks
  // below ignore the order of the lines.
  for (const std::string& line : lines) {
    const nlohmann::json j = nlohmann::json::parse(line);
    EXPECT_EQ(h.pid(), j["pid"]);
    by_fd[j["fd"].get<int>()] = j;
  }
  EXPECT_EQ("file", by_fd[fds[0]]["kind"]);
  // The size is the length of the "log" text written above.
  EXPECT_EQ(3, by_fd[fds[0]]["size"]);
  EXPECT_EQ("deleted", by_fd[fds[6]]["kind"]);
  EXPECT_EQ(12345, by_fd[fds[6]]["size"]);
  EXPECT_EQ("close_wait", by_fd[fds[3]]["state"]);
  EXPECT_EQ("pipe", by_fd[ends[0]]["kind"]);
}

// The whole file as text; empty when unreadable.
std::string file_text(const std::string& path) { return read_file(path).value_or(""); }

TEST(WhatColumns, DefaultsAreTodaysTableAndExtrasAreTheHolders) {
  // The expected rows below tell what the numbers are: 8 open descriptors, a limit of 10 and a
  // hard limit of 20. 8 of 10 is the 80% in the table and in the warning line.
  const DecoyConfig config{"qv-columns", 8, 10, 20};
  Decoy d(config);
  const std::string pid = std::to_string(d.pid());
  Sandbox sb;
  const Outcome plain = sb.run({"-p", pid});
  // Naming the default columns must give the same bytes as naming none, so a change to the
  // defaults has to be made in this list too.
  const Outcome same = sb.run({"-p", pid, "-o", "pid,comm,fds,limit,trend"});
  EXPECT_EQ(0, same.code);
  EXPECT_EQ(plain.out, same.out);
  // The decoy is a fork of this program: its command line and executable are ours.
  std::string cmdline = file_text("/proc/self/cmdline");
  while (!cmdline.empty() && cmdline.back() == '\0') cmdline.pop_back();
  // The kernel ends each argument with a zero byte. The trailing ones are removed first, since
  // they would otherwise turn into spaces at the end of the line.
  std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
  const Outcome o = sb.run({"-p", pid, "--output", "pid,hard,percent,cmdline"});
  EXPECT_EQ(0, o.code) << o.err;
  EXPECT_EQ(strf("PID          HARD PERCENT CMDLINE\n%-6s %10d %7s %s\n", pid.c_str(), 20, "80%", cmdline.c_str()) +
                "       ^ WARNING: qv-columns at 80% of FD limit\n",
            o.out);
  if (under_runner()) return;  // owners and links are refused there
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
  ASSERT_GT(n, 0);
  // readlink does not terminate what it writes, so the string is built from the returned length.
  const std::string path(exe, static_cast<size_t>(n));
  const Outcome x = sb.run({"-p", pid, "-o", "+user,exe"});
  // The last column is as wide as its text, the header not padded to it.
  EXPECT_EQ(kTableHeader.substr(0, kTableHeader.size() - 1) + " USER EXE\n" +
                strf("%-6s %-20s %6d %10d  %-5s %-4s %s\n", pid.c_str(), "qv-columns", 8, 10, "", "root", path.c_str()) +
                "       ^ WARNING: qv-columns at 80% of FD limit\n",
            x.out);
  const Outcome j = sb.run({"-p", pid, "-o", "+user,exe,cmdline,unit", "--format", "json"});
  const nlohmann::json doc = nlohmann::json::parse(j.out);
  const nlohmann::json& r = doc["rows"][0];
  EXPECT_EQ("root", r["user"]);
  EXPECT_EQ(path, r["exe"]);
  EXPECT_EQ(cmdline, r["cmdline"]);
  // Only the presence of the key is checked, whatever its value.
  EXPECT_TRUE(r.contains("unit"));
}

TEST(WhatColumns, CmdlinePicksTheWholeCommandLine) {
  Sandbox sb;
  RunningProcess sleeper({resolve_program("sleep"), "287.125"}, {"PATH=/usr/bin:/bin"}, sb.cwd());
  const std::string pid = std::to_string(sleeper.pid());
  // The name is "sleep"; only the command line tells this one from others.
  const Outcome o = sb.run({"--cmdline", "sleep 287\\.125$", "-o", "pid,comm,cmdline"});
  EXPECT_EQ(0, o.code) << o.err;
  EXPECT_EQ(strf("PID    COMMAND              CMDLINE\n%-6s %-20s %s 287.125\n", pid.c_str(), "sleep",
                 resolve_program("sleep").c_str()),
            o.out);
  // Both filters must hold: the command line matches but the name does not, which leaves only the
  // header.
  EXPECT_EQ(kTableHeader, sb.run({"--cmdline", "sleep 287\\.125$", "-c", "^nomatch$"}).out);
}

// On a terminal a command line is cut so its row fits the width; the
// terminal is util-linux's script, made 50 columns wide.
TEST(WhatColumns, CmdlineFitsTheTerminal) {
  if (under_runner()) GTEST_SKIP() << "a Windows console tells no width";
  Sandbox sb;
  std::vector<std::string> args = {resolve_program("sleep"), "280"};
  // 280 + 14 × 0.5 makes 287 seconds of sleep. The extra arguments are there to make the command
  // line longer than the terminal leaves room for.
  args.insert(args.end(), 14, "0.5");  // sleep adds them up
  RunningProcess sleeper(args, {"PATH=/usr/bin:/bin"}, sb.cwd());
  std::string whole;
  for (const std::string& a : args) whole += (whole.empty() ? "" : " ") + a;
  // The PID column takes 6 characters and a space, which leaves 50 - 7 = 43 for the command line.
  // A shorter text would fit whole and prove nothing about the cut.
  ASSERT_GT(whole.size(), 43u);
  const std::string pid = std::to_string(sleeper.pid());
  // stty sets the width on the terminal that script has opened, and exec then runs the tool on
  // that same terminal. QUORVEL_BIN must be set in the environment.
  const std::string command =
      "stty cols 50 rows 20; exec '" + std::string(std::getenv("QUORVEL_BIN")) + "' -p " + pid + " -o pid,cmdline";
  RunningProcess terminal({resolve_program("script"), "-qec", command, "/dev/null"},
                          {"PATH=/usr/bin:/bin", "HOME=" + sb.home()}, sb.cwd());
  const Outcome o = terminal.finish(std::chrono::milliseconds(30000));
  EXPECT_EQ(0, o.code) << o.err;
  // The terminal turns each newline into a carriage return and a newline, so the expected lines
  // end in both.
  EXPECT_EQ(strf("PID    CMDLINE\r\n%-6s %s\r\n", pid.c_str(), whole.substr(0, 43).c_str()), o.out);
}

// Every new option's refusal: one line, exit 2, nothing on standard output.
TEST(WhatOptions, ErrorsAreOneLine) {
  // The message lists every column the tool accepts, so a new column must be added here in the
  // same place.
  const std::string valid = "(want pid, comm, fds, limit, hard, percent, trend, growth, rate, eta, user, cmdline, exe, unit, gdi, userobj)";
  const struct {
    V args;
    std::string err;
    bool shown_here = true;  // false: the platform's refusal comes first under Wine
  } cases[] = {
      {{"-o", "pid,bogus"}, "unknown column 'bogus' " + valid},
      {{"--output="}, "unknown column '' " + valid},
      {{"-o"}, "-o needs a value"},
      {{"--cmdline"}, "--cmdline needs a value"},
      {{"--cmdline", "("}, "invalid expression '(' for --cmdline"},
      {{"--cmdline", "(a)\\1"}, "invalid expression '(a)\\1' for --cmdline: back-references are not supported"},
      {{"--cmdline", "a", "--cmdline=b"}, "--cmdline can be given only once (join the expressions with |)"},
      {{"-o", "pid", "--fds", "1"}, "-o cannot go with --fds, --check or --group-by"},
      {{"-o", "pid", "--group-by", "comm"}, "-o cannot go with --fds, --check or --group-by"},
      {{"-o", "pid", "--format", "prom"}, "-o has no prom form"},
      {{"--fds", "1", "--format", "prom"}, "--fds has no prom form", false},
      {{"--deleted", "--textfile", "x.prom"}, "--deleted has no prom form", false},
      {{"--summary"}, "--summary needs --fds"},
      {{"--deleted", "--types"}, "--deleted cannot go with --fds, --check, --watch, --group-by, --types or -o"},
      {{"--deleted", "-o", "pid"}, "--deleted cannot go with --fds, --check, --watch, --group-by, --types or -o"},
  };
  for (const auto& c : cases) {
    if (!c.shown_here && under_runner()) continue;
    // Each case gets a sandbox of its own, so nothing one run leaves behind can affect the next.
    Sandbox sb;
    const Outcome o = sb.run(c.args);
    EXPECT_EQ(2, o.code) << c.err;
    EXPECT_EQ("", o.out) << c.err;
    EXPECT_EQ("quorvel: error: " + c.err + "\n", o.err);
  }
}

// Under Wine the parts Windows cannot show are refused as --types is.
TEST(WhatOptions, WineRefusesWhatItCannotShow) {
  // The reverse of the other tests' check: this one runs only under Wine.
  if (!under_runner()) GTEST_SKIP() << "every column is shown here";
  const struct {
    V args;
    // The refusal names just the part that can't be shown: "+user" is reported without its plus,
    // and of "pid,unit" only unit is named. With --fds and --summary together, --fds is the one
    // reported.
    const char* part;
  } cases[] = {{{"-o", "+user"}, "-o user"}, {{"-o", "exe"}, "-o exe"}, {{"--output=pid,unit"}, "-o unit"},
               {{"--deleted"}, "--deleted"}, {{"--fds", "1", "--summary"}, "--fds"}};
  for (const auto& c : cases) {
    Sandbox sb;
    const Outcome o = sb.run(c.args);
    EXPECT_EQ(2, o.code);
    EXPECT_EQ(strf("quorvel: error: %s is not available in this build: the platform does not show it\n", c.part),
              o.err);
  }
}

}  // namespace
}  // namespace cli
