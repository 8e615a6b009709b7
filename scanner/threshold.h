// The thresholds of "--check" in the range syntax of the monitoring
// plugins' guidelines: "N" alerts below 0 or above N, "N:" below N, "~:N"
// above N, "A:B" outside A to B, "@A:B" inside A to B (ends included).
#pragma once

#include <string>

struct Threshold {
  double low = 0, high = 0;
  bool no_low = false;  // "~": the range has no lower end
  bool no_high = false;  // "N:": the range has no upper end
  bool inside = false;  // "@": alert inside the range, not outside
};

// The threshold `text` names, its numbers per cents from 0 to 100 (digits
// and at most one point) and its start not above its end. False when it
// names none.
bool parse_threshold(const std::string& text, Threshold& t);

// True when `value` calls for the alert.
bool threshold_alerts(const Threshold& t, double value);

// The range as the performance data write it: "80", "10:", "~:80", "@10:20".
std::string threshold_text(const Threshold& t);

// True for a plain "N", whose alert begins above N.
bool threshold_is_plain(const Threshold& t);
