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
  // can be read. Tables are read in the order of kNetTableFiles only until
  // every socket of `entries` is found in them, so a process with UNIX
  // sockets alone never pays for a busy TCP table.
  const SocketTable* tables_for(int pid, const std::vector<FdEntry>& entries);

 private:
  struct Namespace {
    SocketTable sockets;
    size_t read = 0;  // how many of kNetTableFiles have been tried
    bool any = false;  // one of them could be read
  };
  const char* root_;
  std::map<std::string, Namespace> namespaces_;
};
