#include "check_eta.h"

#include "fd_share.h"
#include "printable.h"
#include "rates.h"

int soonest_row(const std::vector<Proc>& rows, double since) {
  int found = -1;
  std::optional<long long> soonest;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::optional<long long> eta = eta_of(rows[i], since);
    // Ties go to the lower id, as everywhere else.
    if (eta && (!soonest || *eta < *soonest || (*eta == *soonest && rows[i].pid < rows[found].pid))) {
      soonest = eta;
      found = static_cast<int>(i);
    }
  }
  return found;
}

namespace {

// Nagios ranges alert outside them; "@0:N" alerts inside, at N seconds or sooner.
std::string within(double seconds) { return seconds >= 0 ? fmt("@0:%g", seconds) : ""; }

bool has_history(const std::vector<Proc>& rows, double since) {
  if (!(since > 0)) return false;
  for (const Proc& p : rows)
    if (p.prev >= 0) return true;
  return false;
}

}  // namespace

void add_eta_part(const Scan& scan, const LeakOptions& o, int& status, std::string& text, std::string& perf) {
  const int at = soonest_row(scan.rows, scan.since);
  int eta_status = 0;
  std::string eta_text_part;
  std::string value = "U";  // the plugins' "cannot be determined"
  if (at >= 0) {
    const Proc& p = scan.rows[static_cast<size_t>(at)];
    const long long eta = *eta_of(p, scan.since);
    if (o.eta_crit >= 0 && eta <= o.eta_crit)
      eta_status = 2;
    else if (o.eta_warn >= 0 && eta <= o.eta_warn)
      eta_status = 1;
    eta_text_part = fmt("%s (pid %d) at %ld%%, %s, limit in %s", printable(p.comm).c_str(), p.pid, fd_percent(p),
                        rate_text(rate_of(p, scan.since)).c_str(), eta_text(eta).c_str());
    value = fmt("%llds", eta);
  } else {
    // A first check, or processes all new since the last: nothing to judge
    // yet, which is no fault of theirs.
    eta_text_part = has_history(scan.rows, scan.since) ? "no selected process grows toward its limit"
                                                       : "no growth history yet";
  }
  text = eta_status > status ? eta_text_part + "; " + text : text + "; " + eta_text_part;
  if (eta_status > status) status = eta_status;
  perf += fmt(" eta=%s;%s;%s;0", value.c_str(), within(o.eta_warn).c_str(), within(o.eta_crit).c_str());
}
