/*
 * Sums the rows of a scan into one total per user, command or cgroup and renders them. scan_groups
 * names each row with group_name and passes the names, in row order, to sum_groups, which adds up
 * and sorts. group_result takes those groups, works out how many to show and leaves the layout to
 * the chosen output format; render_groups is the plain table.
 */
#include "group.h"

#include <algorithm>
#include <map>

#include "owners.h"
#include "printable.h"
#include "rank.h"

std::string group_name(const char* root, const Proc& p, GroupKey key, std::map<int, std::string>& users,
                       const std::vector<std::string>& cgroups) {
  std::string name;
  // A negative uid is an unknown owner: no look-up is made, the name stays empty and the row ends
  // up under "?".
  if (key == GroupKey::kUser && p.uid >= 0) {
    // Each look-up reads the user database: once per user, not per process.
    auto known = users.find(p.uid);
    if (known == users.end()) known = users.emplace(p.uid, user_name(p.uid)).first;
    name = known->second;
  }
  if (key == GroupKey::kComm) name = p.comm;
  // p.cgroup is an index into `cgroups`. When it is negative or past the end, the path is read by
  // process id instead.
  if (key == GroupKey::kCgroup)
    name = p.cgroup >= 0 && static_cast<size_t>(p.cgroup) < cgroups.size() ? cgroups[static_cast<size_t>(p.cgroup)]
                                                                           : read_cgroup(root, p.pid);
  // Rows without a name all get "?", so they are summed as one group rather than dropped.
  return name.empty() ? "?" : name;
}

std::vector<Group> sum_groups(const std::vector<std::string>& names, const std::vector<Proc>& rows) {
  std::map<std::string, Group> by_name;
  // Names and rows are paired by index; the loop ends with the shorter list, so neither is read
  // past its end.
  for (size_t i = 0; i < rows.size() && i < names.size(); ++i) {
    Group& g = by_name[names[i]];
    g.name = names[i];
    ++g.processes;
    g.fds += rows[i].fds;
    // The ratio is the highest among the members, not a sum or an average, so one process near its
    // limit still shows in a large group.
    g.worst_ratio = std::max(g.worst_ratio, fd_ratio(rows[i]));
  }
  std::vector<Group> groups;
  for (auto& entry : by_name) groups.push_back(entry.second);
  // The map hands the groups over in name order and a stable sort keeps that order for equal
  // counts: a=10, b=10, c=30 becomes c, a, b.
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.fds > b.fds; });
  return groups;
}

const char* group_key_name(GroupKey key) {
  return key == GroupKey::kUser ? "user" : key == GroupKey::kComm ? "comm" : "cgroup";
}

std::string render_groups(const std::vector<Group>& groups, int shown, GroupKey key) {
  const char* title = key == GroupKey::kUser ? "USER" : key == GroupKey::kComm ? "COMMAND" : "CGROUP";
  std::string out = fmt("%-30s %6s %8s\n", title, "PROCS", "FDs");
  // `shown` may exceed the number of groups; a zero or negative one leaves the header alone.
  for (int i = 0; i < shown && static_cast<size_t>(i) < groups.size(); ++i) {
    const Group& g = groups[static_cast<size_t>(i)];
    out += fmt("%-30s %6d %8ld\n", printable(g.name).c_str(), g.processes, g.fds);
  }
  return out;
}

std::vector<Group> scan_groups(const char* root, const Scan& scan, GroupKey key) {
  std::vector<std::string> names;
  std::map<int, std::string> users;
  // `users` lives for this one call, so a user name is looked up again in the next scan.
  for (const Proc& p : scan.rows) names.push_back(group_name(root, p, key, users, scan.cgroups));
  return sum_groups(names, scan.rows);
}

Result group_result(const ScanOptions& o, const char* root, const Scan& scan) {
  const std::vector<Group> groups = scan_groups(root, scan, o.leak.group_by);
  const int shown = shown_rows(groups.size(), o.count);
  Result r;
  // The parser refused the formats that have no form for groups.
  r.out = output_format(o.format).groups(scan, groups, shown, o.leak.group_by);
  return r;
}
