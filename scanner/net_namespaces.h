// The socket tables of every network namespace one run meets, each read
// once however many of its processes have sockets shown: a container's
// sockets are in its own namespace's tables, not in the host's.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net_tables.h"
#include "owners.h"

class NetNamespaces {
 public:
  explicit NetNamespaces(const char* root) : root_(root) {}

  // The tables of the namespace of process `pid`, or null when none of them
  // can be read; read only when `entries` hold a socket at all.
  const SocketTable* tables_for(int pid, const std::vector<FdEntry>& entries);

 private:
  const char* root_;
  std::map<std::string, std::unique_ptr<SocketTable>> read_;  // by namespace; null: unreadable
};
