// CSV logs compared whole: the time of a row is the one column a test cannot
// know, so each row's leading timestamp is matched and replaced by T.
#pragma once

#include <optional>
#include <regex>
#include <string>

// The text with every row's leading 2024-01-02T03:04:05Z replaced by T; a
// row whose timestamp is malformed keeps it and so fails the comparison.
inline std::string rows_of(const std::optional<std::string>& text) {
  static const std::regex stamp("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ,",
                                std::regex::multiline);
  return text ? std::regex_replace(*text, stamp, "T,") : "(unreadable)";
}
