#include "net_namespaces.h"

#include <algorithm>

const SocketTable* NetNamespaces::tables_for(int pid, const std::vector<FdEntry>& entries) {
  if (std::none_of(entries.begin(), entries.end(), [](const FdEntry& e) { return socket_inode(e.target) != 0; }))
    return nullptr;
  std::string name = net_namespace(root_, pid);
  // A namespace that cannot be named is the process's own, shared with no one.
  if (name.empty()) name = "pid " + std::to_string(pid);
  auto found = read_.find(name);
  if (found != read_.end()) return found->second.get();
  auto tables = std::make_unique<SocketTable>();
  bool any = false;
  for (const NetTableFile& file : kNetTableFiles) {
    std::string text;
    if (!read_net_file(root_, pid, file.name, text)) continue;
    file.parse(text, *tables);
    any = true;
  }
  if (!any) tables.reset();
  return (read_[name] = std::move(tables)).get();
}
