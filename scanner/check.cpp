#include "check.h"

#include "check_eta.h"
#include "fd_share.h"
#include "printable.h"

namespace {

enum Status { kOk = 0, kWarning = 1, kCritical = 2, kUnknown = 3 };

const char* const kStatusNames[] = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};

Status judge(double percent, const LeakOptions& o) {
  if (percent >= o.crit) return kCritical;
  if (percent >= o.warn) return kWarning;
  return kOk;
}

Result verdict(Status status, const std::string& text) {
  Result r;
  r.out = fmt("QUORVEL %s - %s\n", kStatusNames[status], text.c_str());
  r.code = status;
  return r;
}

}  // namespace

Result check_unknown(const std::string& why) { return verdict(kUnknown, why); }

Result check_result(const Scan& scan, const LeakOptions& o) {
  if (!o.threshold_error.empty()) return check_unknown(o.threshold_error);
  if (scan.rows.empty()) return check_unknown("no process selected");
  Status status = kOk;
  std::string text, perf;
  const Proc& worst = scan.rows[0];
  if (worst.limit > 0) {
    status = judge(100.0 * worst.fds / worst.limit, o);
    text = fmt("%s (pid %d) at %ld%% of its descriptor limit (%d of %d)", printable(worst.comm).c_str(),
               worst.pid, fd_percent(worst), worst.fds, worst.limit);
    perf = fmt("max_percent=%ld%%;%g;%g;0;100 fds=%d;;;0;%d", fd_percent(worst), o.warn, o.crit, worst.fds,
               worst.limit);
  } else {
    text = "no selected process has a descriptor limit";
    perf = fmt("max_percent=0%%;%g;%g;0;100", o.warn, o.crit);
  }
  if (scan.files_allocated >= 0 && scan.files_max > 0) {
    const double system = 100.0 * static_cast<double>(scan.files_allocated) / static_cast<double>(scan.files_max);
    const Status of_system = judge(system, o);
    if (of_system > status) status = of_system;
    text += fmt("; system at %lld of %lld file handles", scan.files_allocated, scan.files_max);
    perf += fmt(" files=%lld;;;0;%lld", scan.files_allocated, scan.files_max);
  }
  if (eta_check(o)) {
    int worse = status;
    add_eta_part(scan, o, worse, text, perf);
    status = static_cast<Status>(worse);
  }
  return verdict(status, text + " | " + perf);
}
