#include "select.h"

#include <algorithm>

#include "columns.h"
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

namespace {

// The rows of `rows` that the filters admit, in their order. A row whose
// name cannot be read passes "-c" when `unread_names_pass`.
void keep_selected(const char* proc_root, const LeakOptions& o, std::vector<Proc>& rows, bool unread_names_pass) {
  if (!filters_given(o)) return;  // every row, untouched
  CommPattern pattern, whole;
  const bool by_name = o.comm_given && pattern.compile(o.comm_pattern);
  const bool by_cmdline = o.cmdline_given && whole.compile(o.cmdline_pattern);
  size_t kept = 0;
  for (Proc& p : rows) {
    if (!pid_selected(o, p.pid) || !owner_selected(o, p.uid)) continue;
    if (by_name) {
      read_proc_comm(proc_root, p);
      if (!(unread_names_pass && !p.comm[0]) && !pattern.matches(p.comm)) continue;
    }
    if (by_cmdline && !whole.matches(cmdline_text(read_proc_cmdline(proc_root, p.pid)).c_str())) continue;
    rows[kept++] = p;
  }
  rows.resize(kept);
}

}  // namespace

void select_rows(const char* proc_root, const LeakOptions& o, std::vector<Proc>& rows) {
  keep_selected(proc_root, o, rows, false);
}

int count_unreadable_selected(const char* proc_root, const LeakOptions& o, std::vector<Proc> rows) {
  keep_selected(proc_root, o, rows, true);
  return static_cast<int>(
      std::count_if(rows.begin(), rows.end(), [&](const Proc& p) { return !is_kernel_thread(proc_root, p.pid); }));
}

bool needs_all_limits(const LeakOptions& o) { return o.sort == SortKey::kPercent || o.check; }

bool needs_all_names(const LeakOptions& o) { return o.sort == SortKey::kName || o.group_by == GroupKey::kComm; }

// The user column reads the owner the scan gives every row.
bool needs_owners(const LeakOptions& o) {
  return !o.uids.empty() || o.group_by == GroupKey::kUser || shows_column(o.columns, "user");
}

bool hidden_may_be_selected(const LeakOptions& o, const Scan& scan, int own_uid) {
  if (!o.uids.empty() && std::all_of(o.uids.begin(), o.uids.end(), [&](int uid) { return uid == own_uid; }))
    return false;
  if (o.pids.empty()) return true;
  auto listed = [](const std::vector<Proc>& rows, int pid) {
    return std::any_of(rows.begin(), rows.end(), [&](const Proc& p) { return p.pid == pid; });
  };
  return std::any_of(o.pids.begin(), o.pids.end(),
                     [&](int pid) { return !listed(scan.rows, pid) && !listed(scan.unreadable_rows, pid); });
}
