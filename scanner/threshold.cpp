/*
 * Reads a range into a Threshold, tests values against it and writes it back. An end that is
 * missing keeps 0 as its number, so its flag has to be looked at first.
 */
#include "threshold.h"

#include "option_words.h"
#include "quorvel.h"

namespace {

bool per_cent(const std::string& text, double& value) { return decimal(text, value) && value <= 100; }

}  // namespace

bool parse_threshold(const std::string& text, Threshold& t) {
  t = Threshold{};
  std::string range = text;
  if (!range.empty() && range[0] == '@') {
    t.inside = true;
    range.erase(0, 1);
  }
  const size_t colon = range.find(':');
  if (colon == std::string::npos) return per_cent(range, t.high);
  const std::string start = range.substr(0, colon), end = range.substr(colon + 1);
  // ":" and "~:" are refused with "@" in front too, since that was cut off above.
  if ((start.empty() || start == "~") && end.empty()) return false;  // a range that never alerts
  if (start == "~")
    t.no_low = true;
  else if (!start.empty() && !per_cent(start, t.low))
    return false;
  if (end.empty())
    t.no_high = true;
  else if (!per_cent(end, t.high))
    return false;
  // Equal ends pass: "10:10" alerts on any value but 10.
  return t.no_low || t.no_high || t.low <= t.high;
}

bool threshold_alerts(const Threshold& t, double value) {
  const bool outside = (!t.no_low && value < t.low) || (!t.no_high && value > t.high);
  return t.inside ? !outside : outside;
}

std::string threshold_text(const Threshold& t) {
  std::string text = t.inside ? "@" : "";
  // A start of 0 is dropped when an end follows: "0:80" comes back as "80", but "0:" stays "0:".
  if (t.no_low)
    text += "~:";
  else if (t.low != 0 || t.no_high)
    text += fmt("%g:", t.low);
  if (!t.no_high) text += fmt("%g", t.high);
  return text;
}

bool threshold_is_plain(const Threshold& t) { return !t.inside && !t.no_low && !t.no_high && t.low == 0; }
