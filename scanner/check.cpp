/*
 * Turns a finished scan into one status line and the exit code that goes with it. check_result
 * judges the first row's share of its descriptor limit, then the system's file handles, and keeps
 * the worse status, while the readable text and the performance data grow side by side until
 * verdict joins them behind the status name. A bad threshold or an empty selection ends early as
 * UNKNOWN, and check_unknown_after gives a failed run the same shape.
 */
#include "check.h"

#include <algorithm>
#include <climits>

#include "fd_share.h"
#include "printable.h"

namespace {

// Each value is at once the exit code and the index into kStatusNames, and check_result compares
// them as severities, so neither the numbers nor their order can change alone.
enum Status { kOk = 0, kWarning = 1, kCritical = 2, kUnknown = 3 };

const char* const kStatusNames[] = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};

// The critical threshold is asked first, so a value that trips both is reported as critical.
Status judge(double percent, const LeakOptions& o) {
  if (threshold_alerts(o.crit, percent)) return kCritical;
  if (threshold_alerts(o.warn, percent)) return kWarning;
  return kOk;
}

Result verdict(Status status, const std::string& text) {
  Result r;
  r.out = fmt("QUORVEL %s - %s\n", kStatusNames[status], text.c_str());
  r.code = status;
  return r;
}

// What the text adds about the processes it could not look at.
std::string unseen_text(const Unseen& unseen) {
  std::string text;
  if (unseen.unreadable > 0) text += fmt(", %d processes not readable", unseen.unreadable);
  if (unseen.hidden) text += ", the process table hides other users' processes";
  return text;
}

// A 64-bit kernel without a limit of its own reports the largest long as
// the maximum: no maximum to scale a graph to.
bool real_maximum(long long max) { return max > 0 && max < LLONG_MAX; }

}  // namespace

Result check_unknown(const std::string& why) { return verdict(kUnknown, why); }

Result check_result(const Scan& scan, const LeakOptions& o, const Unseen& unseen) {
  if (!o.threshold_error.empty()) return check_unknown(o.threshold_error);
  if (scan.rows.empty())
    return check_unknown(unseen.unreadable > 0 || unseen.hidden ? "no selected process is readable" + unseen_text(unseen)
                                                                : "no process selected");
  Status status = kOk;
  std::string text, perf;
  // Only the first row is judged, so rows in another order would report the wrong process.
  const Proc& worst = scan.rows[0];
  const std::string warn = threshold_text(o.warn), crit = threshold_text(o.crit);
  if (worst.limit > 0) {
    // Multiplying by 100.0 first keeps the division in floating point: 1000 of 1024 is judged as
    // 97.65625 and written as 97.66.
    const double percent = 100.0 * worst.fds / worst.limit;
    status = judge(percent, o);
    text = fmt("%s (pid %d) at %ld%% of its descriptor limit (%d of %d)", printable(worst.comm).c_str(),
               worst.pid, fd_percent(worst), worst.fds, worst.limit);
    perf = fmt("max_percent=%.2f%%;%s;%s;0;100 fds=%d;;;0;%d", percent, warn.c_str(), crit.c_str(), worst.fds,
               worst.limit);
  } else {
    text = "no selected process has a descriptor limit";
    perf = fmt("max_percent=0.00%%;%s;%s;0;100", warn.c_str(), crit.c_str());
  }
  if (scan.files_allocated >= 0 && scan.files_max > 0) {
    const double system = 100.0 * static_cast<double>(scan.files_allocated) / static_cast<double>(scan.files_max);
    const Status of_system = judge(system, o);
    // The system's handles can only raise the status; a calm system never hides a process near its
    // limit.
    if (of_system > status) status = of_system;
    text += fmt("; system at %lld of %lld file handles", scan.files_allocated, scan.files_max);
    perf += real_maximum(scan.files_max) ? fmt(" files=%lld;;;0;%lld", scan.files_allocated, scan.files_max)
                                         : fmt(" files=%lld;;;0", scan.files_allocated);
  }
  if (unseen.unreadable > 0) perf += fmt(" unreadable=%d", unseen.unreadable);
  return verdict(status, text + unseen_text(unseen) + " | " + perf);
}

bool check_asked(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "--check") != args.end();
}

Result check_unknown_after(const Result& failed) {
  std::string why = failed.err.empty() ? "the command line cannot be used" : failed.err.back();
  // The prefixes are tried in this order, so "quorvel: error: bad option" loses both and leaves
  // "bad option".
  for (const char* prefix : {"quorvel: ", "error: "})
    if (why.compare(0, std::char_traits<char>::length(prefix), prefix) == 0)
      why.erase(0, std::char_traits<char>::length(prefix));
  Result r = check_unknown(why);
  r.err = failed.err;
  return r;
}
