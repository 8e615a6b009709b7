#include "select.h"

#include <algorithm>

#include "comm_pattern.h"
#include "proc_table.h"

bool pid_selected(const LeakOptions& o, int pid) {
  return o.pids.empty() || std::find(o.pids.begin(), o.pids.end(), pid) != o.pids.end();
}

bool owner_selected(const LeakOptions& o, int uid) {
  return o.uids.empty() || std::find(o.uids.begin(), o.uids.end(), uid) != o.uids.end();
}

bool filters_given(const LeakOptions& o) {
  return !o.pids.empty() || !o.uids.empty() || o.comm_given || o.cmdline_given;
}

void select_rows(const char* proc_root, const LeakOptions& o, std::vector<Proc>& rows) {
  if (!filters_given(o)) return;  // every row, untouched
  CommPattern pattern, whole;
  const bool by_name = o.comm_given && pattern.compile(o.comm_pattern);
  const bool by_cmdline = o.cmdline_given && whole.compile(o.cmdline_pattern);
  size_t kept = 0;
  for (Proc& p : rows) {
    if (!pid_selected(o, p.pid) || !owner_selected(o, p.uid)) continue;
    if (by_name) {
      read_proc_comm(proc_root, p);
      if (!pattern.matches(p.comm)) continue;
    }
    if (by_cmdline && !whole.matches(cmdline_text(read_proc_cmdline(proc_root, p.pid)).c_str())) continue;
    rows[kept++] = p;
  }
  rows.resize(kept);
}

bool needs_all_limits(const LeakOptions& o) { return o.sort == SortKey::kPercent || o.check; }

bool needs_all_names(const LeakOptions& o) { return o.sort == SortKey::kName || o.group_by == GroupKey::kComm; }
