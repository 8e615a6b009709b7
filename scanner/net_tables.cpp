#include "net_tables.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The blank-separated words of one line.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Calls `row` with every line after the header.
template <class Row>
void each_row(const std::string& text, Row row) {
  size_t start = text.find('\n');
  while (start != std::string::npos && start + 1 < text.size()) {
    const size_t end = text.find('\n', start + 1);
    row(text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1));
    start = end;
  }
}

bool hex_value(const std::string& text, unsigned long long& value) {
  if (text.empty() || text.size() > 16) return false;
  char* end = nullptr;
  value = std::strtoull(text.c_str(), &end, 16);
  return *end == '\0' && text[0] != '-' && text[0] != '+';
}

bool decimal_value(const std::string& text, unsigned long long& value) {
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::strtoull(text.c_str(), nullptr, 10);
  return true;
}

// By the kernel's number; 0 is none.
const char* const kTcpStates[] = {"",          "established", "syn_sent",  "syn_recv", "fin_wait1",
                                  "fin_wait2", "time_wait",   "close",     "close_wait", "last_ack",
                                  "listen",    "closing",     "new_syn_recv"};

// The IPv6 text of 16 bytes: the longest run of two or more zero groups as
// "::", IPv4-mapped addresses with their dotted tail.
std::string ipv6_text(const unsigned char* b) {
  unsigned groups[8];
  for (int i = 0; i < 8; ++i) groups[i] = static_cast<unsigned>(b[2 * i] << 8 | b[2 * i + 1]);
  static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::memcmp(b, kMapped, 12) == 0) {
    char text[32];
    std::snprintf(text, sizeof text, "::ffff:%u.%u.%u.%u", b[12], b[13], b[14], b[15]);
    return text;
  }
  int best = -1, best_len = 1;
  for (int i = 0; i < 8;) {
    int j = i;
    while (j < 8 && groups[j] == 0) ++j;
    if (j - i > best_len) best = i, best_len = j - i;
    i = j > i ? j : i + 1;
  }
  std::string text;
  for (int i = 0; i < 8; ++i) {
    if (i == best) {
      text += "::";
      i += best_len - 1;
      continue;
    }
    char group[8];
    std::snprintf(group, sizeof group, "%x", groups[i]);
    if (!text.empty() && text.back() != ':') text += ':';
    text += group;
  }
  return text;
}

bool zero_endpoint(const std::string& hex) { return hex.find_first_not_of("0:") == std::string::npos; }

// "tcp", "tcp6", "udp", "udp6", "raw", "raw6": one format, the word after
// the two endpoints the state and the tenth the inode.
template <SocketProto kProto>
void parse_inet(const std::string& text, SocketTable& into) {
  each_row(text, [&](const std::string& line) {
    const std::vector<std::string> w = words(line);
    unsigned long long inode = 0, state = 0;
    if (w.size() < 10 || !decimal_value(w[9], inode) || inode == 0 || !hex_value(w[3], state)) return;
    SocketInfo s;
    s.proto = kProto;
    s.local = inet_endpoint(w[1]);
    if (s.local.empty()) return;
    if (!zero_endpoint(w[2])) s.remote = inet_endpoint(w[2]);
    if (kProto == SocketProto::kTcp)
      s.state = state > 0 && state < std::size(kTcpStates) ? kTcpStates[state] : "state_" + w[3];
    into[inode] = s;
  });
}

void parse_unix(const std::string& text, SocketTable& into) {
  each_row(text, [&](const std::string& line) {
    // Num RefCount Protocol Flags Type St Inode [Path]: the path is the rest
    // of the line, blanks and all.
    size_t at = 0;
    std::string word;
    unsigned long long inode = 0;
    for (int field = 0; field < 7; ++field) {
      while (at < line.size() && line[at] == ' ') ++at;
      const size_t start = at;
      while (at < line.size() && line[at] != ' ') ++at;
      word = line.substr(start, at - start);
    }
    if (!decimal_value(word, inode) || inode == 0) return;
    SocketInfo s;
    s.proto = SocketProto::kUnix;
    if (at < line.size()) s.name = line.substr(at + 1);
    into[inode] = s;
  });
}

const char* netlink_family(unsigned long long protocol) {
  static const char* const kFamilies[] = {"route",    "unused",      "usersock", "firewall",  "sock_diag",
                                          "nflog",    "xfrm",        "selinux",  "iscsi",     "audit",
                                          "fib_lookup", "connector", "netfilter", "ip6_fw",   "dnrtmsg",
                                          "kobject_uevent", "generic", "",       "scsitransport", "ecryptfs",
                                          "rdma",     "crypto",      "smc"};
  return protocol < std::size(kFamilies) ? kFamilies[protocol] : "";
}

void parse_netlink(const std::string& text, SocketTable& into) {
  each_row(text, [&](const std::string& line) {
    const std::vector<std::string> w = words(line);
    unsigned long long inode = 0, protocol = 0;
    if (w.size() < 10 || !decimal_value(w[9], inode) || inode == 0 || !decimal_value(w[1], protocol)) return;
    SocketInfo s;
    s.proto = SocketProto::kNetlink;
    s.name = netlink_family(protocol);
    if (s.name.empty()) s.name = w[1];
    into[inode] = s;
  });
}

void parse_packet(const std::string& text, SocketTable& into) {
  each_row(text, [&](const std::string& line) {
    const std::vector<std::string> w = words(line);
    unsigned long long inode = 0;
    if (w.size() < 9 || !decimal_value(w[8], inode) || inode == 0) return;
    SocketInfo s;
    s.proto = SocketProto::kPacket;
    into[inode] = s;
  });
}

}  // namespace

// The small and common tables first: a reader stops once it has found
// every socket it looks for.
const NetTableFile kNetTableFiles[9] = {
    {"unix", parse_unix},                    {"tcp", parse_inet<SocketProto::kTcp>},
    {"tcp6", parse_inet<SocketProto::kTcp>}, {"udp", parse_inet<SocketProto::kUdp>},
    {"udp6", parse_inet<SocketProto::kUdp>}, {"netlink", parse_netlink},
    {"packet", parse_packet},                {"raw", parse_inet<SocketProto::kRaw>},
    {"raw6", parse_inet<SocketProto::kRaw>}};

unsigned long long socket_inode(const std::string& target) {
  static const char kPrefix[] = "socket:[";
  if (target.compare(0, sizeof kPrefix - 1, kPrefix) != 0 || target.back() != ']') return 0;
  unsigned long long inode = 0;
  return decimal_value(target.substr(sizeof kPrefix - 1, target.size() - sizeof kPrefix), inode) ? inode : 0;
}

std::string inet_endpoint(const std::string& hex) {
  const size_t colon = hex.find(':');
  unsigned long long port = 0;
  if (colon == std::string::npos || !hex_value(hex.substr(colon + 1), port) || port > 65535) return "";
  const std::string address = hex.substr(0, colon);
  if (address.size() != 8 && address.size() != 32) return "";
  // The kernel prints each 32-bit word of the address as it lies in memory:
  // read back as a number, its bytes in host order are the address's.
  unsigned char bytes[16];
  for (size_t word = 0; word < address.size() / 8; ++word) {
    unsigned long long value = 0;
    if (!hex_value(address.substr(word * 8, 8), value)) return "";
    const uint32_t v = static_cast<uint32_t>(value);
    std::memcpy(bytes + 4 * word, &v, 4);
  }
  char text[80];
  if (address.size() == 8)
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%llu", bytes[0], bytes[1], bytes[2], bytes[3], port);
  else
    std::snprintf(text, sizeof text, "[%s]:%llu", ipv6_text(bytes).c_str(), port);
  return text;
}
