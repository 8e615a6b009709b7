#include "render_prom.h"

#include <vector>

#include "printable.h"
#include "quorvel.h"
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

}  // namespace

std::string render_prom(const Scan& scan, int shown) {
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
  total(out, "quorvel_files_allocated", "File handles allocated by the system.",
        scan.files_allocated);
  total(out, "quorvel_files_max", "Maximum number of file handles of the system.", scan.files_max);
  total(out, "quorvel_processes_scanned", "Processes whose descriptors were counted.",
        static_cast<long>(scan.rows.size()));
  total(out, "quorvel_processes_unreadable", "Processes whose descriptors could not be counted.",
        scan.unreadable);
  describe(out, "quorvel_scan_duration_seconds", "Time the scan took.");
  out += fmt("quorvel_scan_duration_seconds %.6f\n", scan.duration);
  return out;
}
