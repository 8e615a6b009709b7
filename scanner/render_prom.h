// The report for Prometheus: the text exposition format, as the node
// exporter's textfile collector reads it. A pure function of the scan.
#pragma once

#include <string>

#include "group.h"
#include "proc_table.h"

// The groups of "--group-by", every one of them: a group's series stays
// while the group exists, whatever its rank.
struct PromGroups {
  GroupKey key = GroupKey::kNone;
  std::vector<Group> groups;
};

// Gauges with raw values: per process (the first `shown` of `scan.rows`)
// its count and limits, labelled by pid and comm, and its count by kind
// where the scan has kinds; then the scan's totals, the share of its limit
// that the selected process nearest it holds, the groups, and when the
// scan began and how long it took.
std::string render_prom(const Scan& scan, int shown, const PromGroups& groups = {});
