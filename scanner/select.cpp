/*
 * Turns the filter options into a Selection and answers questions about it. The count of
 * unreadable processes uses the same four predicates that a scan asks of its rows, so both follow
 * one rule, and the needs functions tell which details must be read for more than the shown rows.
 */
#include "select.h"

#include <algorithm>

#include "columns.h"
#include "proc_table.h"

namespace {

// An empty list means no filter, so it admits every value.
bool in(const std::vector<int>& list, int value) {
  return list.empty() || std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

bool pid_admitted(const Selection& s, int pid) { return in(s.pids, pid); }
bool owner_admitted(const Selection& s, int uid) { return in(s.uids, uid); }
bool name_admitted(const Selection& s, const char* comm) { return !s.by_name || s.name.matches(comm); }
bool cmdline_admitted(const Selection& s, const std::string& raw) {
  return !s.by_cmdline || s.cmdline.matches(cmdline_text(raw).c_str());
}

bool filters_given(const LeakOptions& o) {
  return !o.pids.empty() || !o.uids.empty() || o.comm_given || o.cmdline_given;
}

// The parser has refused a pattern that does not compile.
Selection selection_of(const LeakOptions& o) {
  Selection s;
  s.pids = o.pids;
  s.uids = o.uids;
  // The pattern is compiled only when given, and by_name then guards its use in name_admitted.
  s.by_name = o.comm_given && s.name.compile(o.comm_pattern);
  s.by_cmdline = o.cmdline_given && s.cmdline.compile(o.cmdline_pattern);
  return s;
}

int count_unreadable_selected(const char* proc_root, const LeakOptions& o, const std::vector<Proc>& rows) {
  const Selection s = selection_of(o);
  // The row is taken by value because read_proc_comm writes the name into it and `rows` is const.
  return static_cast<int>(std::count_if(rows.begin(), rows.end(), [&](Proc p) {
    if (!pid_admitted(s, p.pid) || !owner_admitted(s, p.uid)) return false;
    if (s.by_name) {
      read_proc_comm(proc_root, p);
      if (p.comm[0] && !name_admitted(s, p.comm)) return false;  // a name it cannot read may match
    }
    if (s.by_cmdline && !cmdline_admitted(s, read_proc_cmdline(proc_root, p.pid))) return false;
    // Asked last, so processes the filters refuse do not cost this check.
    return !is_kernel_thread(proc_root, p.pid);
  }));
}

bool needs_all_limits(const LeakOptions& o) {
  return o.sort == SortKey::kPercent || o.sort == SortKey::kEta || o.check;
}

bool needs_all_names(const LeakOptions& o) { return o.sort == SortKey::kName || o.group_by == GroupKey::kComm; }

// The user column reads the owner the scan gives every row.
bool needs_owners(const LeakOptions& o) {
  return !o.uids.empty() || o.group_by == GroupKey::kUser || shows_column(o.columns, "user");
}

bool hidden_may_be_selected(const LeakOptions& o, const Scan& scan, int own_uid) {
  // The test for an empty list is needed: all_of is true of no elements, yet no "-u" means every
  // user.
  if (!o.uids.empty() && std::all_of(o.uids.begin(), o.uids.end(), [&](int uid) { return uid == own_uid; }))
    return false;
  if (o.pids.empty()) return true;
  // One id the scan did not list is enough: for 10 and 20 with only 10 listed, the answer is true.
  return std::any_of(o.pids.begin(), o.pids.end(), [&](int pid) {
    return std::find(scan.listed.begin(), scan.listed.end(), pid) == scan.listed.end();
  });
}
