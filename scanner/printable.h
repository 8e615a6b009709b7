// Text chosen by whoever owns a process (its name, its descriptors'
// targets) must not reach the terminal of whoever reads the report.
#pragma once

#include <string>

// `text` with every control byte as "?".
inline std::string printable(const std::string& text) {
  std::string s = text;
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return s;
}
