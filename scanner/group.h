// "--group-by": the selected processes summed up by user, command name or
// cgroup, one line per group.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "leak_options.h"
#include "proc_table.h"
#include "quorvel.h"
#include "scan_options.h"

struct Group {
  std::string name;
  int processes = 0;
  long fds = 0;
  double worst_ratio = 0;  // of the member nearest its soft limit; 0: none has a limit
};

// The group `p` belongs to under `key`: its owner's name (kept in `users`
// by id for the next process of the same user), its command name (read
// before) or its cgroup path (as the scan read it into `cgroups`, else read
// now from below `root`); "?" when unknown.
std::string group_name(const char* root, const Proc& p, GroupKey key, std::map<int, std::string>& users,
                       const std::vector<std::string>& cgroups);

// The groups of `rows`, rows[i] belonging to names[i]: most descriptors
// first, ties by name.
std::vector<Group> sum_groups(const std::vector<std::string>& names, const std::vector<Proc>& rows);

// The groups of the selected rows of `scan` under `key`, as sum_groups
// orders them.
std::vector<Group> scan_groups(const char* root, const Scan& scan, GroupKey key);

// "user", "comm" or "cgroup".
const char* group_key_name(GroupKey key);

// The header naming the key, then the first `shown` groups.
std::string render_groups(const std::vector<Group>& groups, int shown, GroupKey key);

// The report of "--group-by" over the selected rows of `scan`, in the
// format `o` asks for.
Result group_result(const ScanOptions& o, const char* root, const Scan& scan);
