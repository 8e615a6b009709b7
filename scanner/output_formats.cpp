#include "output_formats.h"

#include "fd_kinds.h"
#include "group.h"
#include "proc_table.h"
#include "render_json.h"
#include "render_prom.h"
#include "render_table.h"
#include "trace_report.h"

namespace {

std::string table_report(const Scan& scan, int shown, bool trend) {
  return render_table(scan.rows, shown, trend, types_lines(scan.kinds), scan.columns);
}

std::string table_groups(const Scan&, const std::vector<Group>& groups, int shown, GroupKey key) {
  return render_groups(groups, shown, key);
}

std::string json_groups(const Scan& scan, const std::vector<Group>& groups, int shown, GroupKey key) {
  return render_groups_json(scan, groups, shown, group_key_name(key), false);
}

std::string ndjson_groups(const Scan& scan, const std::vector<Group>& groups, int shown, GroupKey key) {
  return render_groups_json(scan, groups, shown, group_key_name(key), true);
}

// Prometheus keeps the history of every series itself: no trend column.
std::string prom_report(const Scan& scan, int shown, bool) { return render_prom(scan, shown); }

// Prometheus keeps a series while it exists: beside the first `shown`
// rows, every group, whatever its rank.
std::string prom_groups(const Scan& scan, const std::vector<Group>& groups, int shown, GroupKey key) {
  return render_prom(scan, shown, PromGroups{key, groups});
}

// Every format, the default first.
const OutputFormatEntry kOutputFormats[] = {
    {OutputFormat::kTable, "table", true, table_report, table_groups, render_trace_table, true},
    {OutputFormat::kJson, "json", false, render_json, json_groups, render_trace_json, true},
    {OutputFormat::kNdjson, "ndjson", false, render_ndjson, ndjson_groups, render_trace_ndjson, true},
    {OutputFormat::kProm, "prom", false, prom_report, prom_groups, nullptr, false},
};

}  // namespace

const OutputFormatEntry& output_format(OutputFormat format) {
  for (const OutputFormatEntry& entry : kOutputFormats)
    if (entry.format == format) return entry;
  return kOutputFormats[0];
}

const OutputFormatEntry* output_format_named(const std::string& name) {
  for (const OutputFormatEntry& entry : kOutputFormats)
    if (name == entry.name) return &entry;
  return nullptr;
}

std::string output_format_names(bool mark_default) {
  const size_t count = sizeof kOutputFormats / sizeof kOutputFormats[0];
  std::string names;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) names += i + 1 == count ? " or " : ", ";
    names += kOutputFormats[i].name;
    if (i == 0 && mark_default) names += " (default)";
  }
  return names;
}
