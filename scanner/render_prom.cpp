#include "render_prom.h"

#include <algorithm>
#include <vector>

#include "printable.h"
#include "quorvel.h"
#include "rank.h"
#include "utf8_text.h"

namespace {

// A label value as the exposition format quotes it. The file is read with
// `cat` as often as by a collector, so control characters other than the
// newline, which the format escapes, print as "?" as on the terminal.
std::string label_value(const char* comm) {
  const std::string text = utf8_text(comm);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '"')
      out += "\\\"";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return printable(out);
}

void describe(std::string& out, const char* name, const char* help) {
  out += fmt("# HELP %s %s\n# TYPE %s gauge\n", name, help, name);
}

// One sample per shown row of the value `field` picks; rows for which it
// gives a negative value have none.
template <typename Field>
void per_process(std::string& out, const std::vector<std::string>& labels, const Scan& scan,
                 int shown, const char* name, const char* help, Field field) {
  describe(out, name, help);
  for (int i = 0; i < shown; ++i) {
    const long value = field(scan.rows[static_cast<size_t>(i)]);
    if (value < 0) continue;
    out += name;
    out += labels[static_cast<size_t>(i)];
    out += ' ';
    out += std::to_string(value);
    out += '\n';
  }
}

// A total of the scan; a negative value is unknown and gives no sample.
void total(std::string& out, const char* name, const char* help, long long value) {
  describe(out, name, help);
  if (value >= 0) out += fmt("%s %lld\n", name, value);
}

// One sample per kind of each shown row whose descriptors were read.
void per_kind(std::string& out, const std::vector<std::string>& labels, const Scan& scan, int shown) {
  if (scan.kinds.empty()) return;
  describe(out, "quorvel_open_fds_by_kind", "Open file descriptors of a process by kind.");
  for (int i = 0; i < shown && static_cast<size_t>(i) < scan.kinds.size(); ++i) {
    const std::string& row = labels[static_cast<size_t>(i)];
    for (const auto& kind : scan.kinds[static_cast<size_t>(i)].counts)
      out += fmt("quorvel_open_fds_by_kind%s,kind=\"%s\"} %d\n",
                 row.substr(0, row.size() - 1).c_str(), kind.first.c_str(), kind.second);
  }
}

void per_group(std::string& out, const PromGroups& g) {
  if (g.key == GroupKey::kNone) return;
  const char* key = group_key_name(g.key);
  struct Series {
    const char* name;
    const char* help;
    std::string (*value)(const Group&);
  } const series[] = {
      {"quorvel_group_open_fds", "Open file descriptors of a group's processes.",
       [](const Group& x) { return std::to_string(x.fds); }},
      {"quorvel_group_processes", "Processes of a group.",
       [](const Group& x) { return std::to_string(x.processes); }},
      {"quorvel_group_worst_fd_ratio",
       "Share of its soft limit that the group's process nearest it holds.",
       [](const Group& x) { return fmt("%.6g", x.worst_ratio); }},
  };
  for (const Series& s : series) {
    describe(out, s.name, s.help);
    for (const Group& group : g.groups)
      out += fmt("%s{%s=\"", s.name, key) + label_value(group.name.c_str()) + "\"} " + s.value(group) +
             "\n";
  }
}

}  // namespace

std::string render_prom(const Scan& scan, int shown, const PromGroups& groups) {
  std::vector<std::string> labels;
  for (int i = 0; i < shown; ++i) {
    const Proc& p = scan.rows[static_cast<size_t>(i)];
    labels.push_back(fmt("{pid=\"%d\",comm=\"", p.pid) + label_value(p.comm) + "\"}");
  }
  std::string out;
  per_process(out, labels, scan, shown, "quorvel_open_fds", "Open file descriptors of a process.",
              [](const Proc& p) { return static_cast<long>(p.fds); });
  // A limit of 0 is none (unlimited or unreadable): no sample.
  per_process(out, labels, scan, shown, "quorvel_max_fds",
              "Soft limit of open file descriptors of a process.",
              [](const Proc& p) { return p.limit > 0 ? static_cast<long>(p.limit) : -1L; });
  per_process(out, labels, scan, shown, "quorvel_max_fds_hard",
              "Hard limit of open file descriptors of a process.",
              [](const Proc& p) { return p.hard_limit > 0 ? static_cast<long>(p.hard_limit) : -1L; });
  per_kind(out, labels, scan, shown);
  total(out, "quorvel_files_allocated", "File handles allocated by the system.",
        scan.files_allocated);
  total(out, "quorvel_files_max", "Maximum number of file handles of the system.", scan.files_max);
  total(out, "quorvel_processes_scanned", "Processes whose descriptors were counted.",
        static_cast<long>(scan.rows.size()));
  total(out, "quorvel_processes_unreadable", "Processes whose descriptors could not be counted.",
        scan.unreadable);
  double worst = 0;
  for (const Proc& p : scan.rows) worst = std::max(worst, fd_ratio(p));
  describe(out, "quorvel_worst_fd_ratio",
           "Share of its soft limit that the selected process nearest it holds.");
  out += fmt("quorvel_worst_fd_ratio %.6g\n", worst);
  per_group(out, groups);
  describe(out, "quorvel_scan_timestamp_seconds", "When the scan began, in seconds since the epoch.");
  out += fmt("quorvel_scan_timestamp_seconds %.3f\n", scan.started);
  // The duration stays the last line: a reader that finds it has the whole text.
  describe(out, "quorvel_scan_duration_seconds", "Time the scan took.");
  out += fmt("quorvel_scan_duration_seconds %.6f\n", scan.duration);
  return out;
}
