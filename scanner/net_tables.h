// The kernel's socket tables of one network namespace ("net/tcp", "unix",
// ...), parsed into what a socket is, found by its inode. Pure functions,
// fed to the fuzzers.
#pragma once

#include <string>
#include <unordered_map>

enum class SocketProto { kTcp, kUdp, kRaw, kUnix, kNetlink, kPacket };

struct SocketInfo {
  SocketProto proto = SocketProto::kTcp;
  std::string state;  // TCP only: the kernel's name in lower case ("close_wait")
  std::string local;  // IP: "127.0.0.1:8080", "[::1]:53"; raw sockets give the protocol as port
  std::string remote;  // IP: the peer, empty when there is none
  std::string name;  // UNIX: the path, "@name" when abstract, empty unnamed; netlink: its family
};

using SocketTable = std::unordered_map<unsigned long long, SocketInfo>;

// One table file below "PID/net/" and the parser of its text.
struct NetTableFile {
  const char* name;
  void (*parse)(const std::string& text, SocketTable& into);
};
extern const NetTableFile kNetTableFiles[9];

// The socket inode of a link reading "socket:[N]"; 0 for any other link.
unsigned long long socket_inode(const std::string& target);

// "1.2.3.4:80" or "[::1]:53" from the table's "0100007F:0050" spelling
// (the address as the kernel's words in host byte order, then the port);
// empty when the text is neither.
std::string inet_endpoint(const std::string& hex);
