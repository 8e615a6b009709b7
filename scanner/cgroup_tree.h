// Every process's cgroup from the hierarchies' own lists of their
// processes: one file per group instead of one per process. The kernel
// writes each process's "cgroup" file under a lock that every reader
// takes, so reading thousands of them gains nothing from threads.
#pragma once

#include <string>
#include <unordered_map>

struct CgroupTree {
  std::unordered_map<int, std::string> of;  // process id: its group as parse_cgroup tells it
};

// Reads the groups of the processes of our own process table into `tree`.
// False (and `tree` empty) where that would not give what each process's
// "cgroup" file gives: the hierarchies are not mounted where systemd mounts
// them, we are in a cgroup namespace of our own, or a controller's
// hierarchy would name the group. A process missing from `tree` has its
// file read.
bool read_cgroup_tree(CgroupTree& tree);
