// The words of the scanner's command line: how an option is recognised,
// where its value stands and how a value names one of a closed set. Shared
// by the console options and the leak-hunting options.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// The argument is `name` itself or `name=...`.
inline bool is_option(const std::string& arg, const char* name) {
  const size_t n = std::strlen(name);
  return arg.compare(0, n, name) == 0 && (arg.size() == n || arg[n] == '=');
}

// The value of `--name=VALUE` or of `--name VALUE` (the next argument,
// consumed whatever it looks like). False when there is none.
inline bool take_value(const std::vector<std::string>& args, size_t& i, size_t name_length,
                       std::string& value) {
  const std::string& a = args[i];
  if (a.size() > name_length) {
    value = a.substr(name_length + 1);
    return true;
  }
  if (i + 1 >= args.size()) return false;
  value = args[++i];
  return true;
}

// The entry of a name-to-value table that `value` names.
template <class T, size_t N>
bool named(const std::string& value, const std::pair<const char*, T> (&table)[N], T& out) {
  for (const auto& entry : table)
    if (value == entry.first) {
      out = entry.second;
      return true;
    }
  return false;
}

// Digits with at most one decimal point among them, as a person writes a
// number of seconds or a per cent: no signs, exponents or hexadecimal.
inline bool decimal(const std::string& text, double& value) {
  size_t digits = 0, points = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      ++digits;
    else if (c == '.')
      ++points;
    else
      return false;
  }
  if (digits == 0 || points > 1) return false;
  value = std::strtod(text.c_str(), nullptr);
  return true;
}
