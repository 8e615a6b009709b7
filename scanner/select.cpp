#include "select.h"

#include <algorithm>

#include "proc_table.h"

bool compile_comm_pattern(const std::string& pattern, std::regex& re) {
  // std::regex reports a bad pattern only by throwing; that is turned into
  // a value here, at the one place that compiles patterns.
  try {
    re.assign(pattern, std::regex::extended | std::regex::nosubs);
    return true;
  } catch (const std::regex_error&) {
    return false;
  }
}

bool pid_selected(const LeakOptions& o, int pid) {
  return o.pids.empty() || std::find(o.pids.begin(), o.pids.end(), pid) != o.pids.end();
}

bool owner_selected(const LeakOptions& o, int uid) {
  return o.uids.empty() || std::find(o.uids.begin(), o.uids.end(), uid) != o.uids.end();
}

bool comm_selected(const std::regex& re, const char* comm) { return std::regex_search(comm, re); }

void select_rows(const char* proc_root, const LeakOptions& o, std::vector<Proc>& rows) {
  if (o.pids.empty() && o.uids.empty() && !o.comm_given) return;  // every row, untouched
  std::regex re;
  const bool by_name = o.comm_given && compile_comm_pattern(o.comm_pattern, re);
  size_t kept = 0;
  for (Proc& p : rows) {
    if (!pid_selected(o, p.pid) || !owner_selected(o, p.uid)) continue;
    if (by_name) {
      read_proc_comm(proc_root, p);
      if (!comm_selected(re, p.comm)) continue;
    }
    rows[kept++] = p;
  }
  rows.resize(kept);
}

bool needs_all_limits(const LeakOptions& o) { return o.sort == SortKey::kPercent || o.check; }

bool needs_all_names(const LeakOptions& o) { return o.sort == SortKey::kName || o.group_by == GroupKey::kComm; }
