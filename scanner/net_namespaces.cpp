#include "net_namespaces.h"

#include <algorithm>

const SocketTable* NetNamespaces::tables_for(int pid, const std::vector<FdEntry>& entries) {
  std::vector<unsigned long long> inodes;
  for (const FdEntry& e : entries)
    if (const unsigned long long inode = socket_inode(e.target)) inodes.push_back(inode);
  if (inodes.empty()) return nullptr;
  std::string name = net_namespace(root_, pid);
  // A namespace that cannot be named is the process's own, shared with no one.
  if (name.empty()) name = "pid " + std::to_string(pid);
  Namespace& ns = namespaces_[name];
  const auto all_found = [&] {
    return std::all_of(inodes.begin(), inodes.end(),
                       [&](unsigned long long inode) { return ns.sockets.count(inode) > 0; });
  };
  for (; ns.read < std::size(kNetTableFiles) && !all_found(); ++ns.read) {
    std::string text;
    if (!read_net_file(root_, pid, kNetTableFiles[ns.read].name, text)) continue;
    kNetTableFiles[ns.read].parse(text, ns.sockets);
    ns.any = true;
  }
  return ns.any ? &ns.sockets : nullptr;
}
