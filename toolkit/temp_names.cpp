#include "temp_names.h"

#include <algorithm>
#include <random>

namespace {

constexpr size_t kSuffixLength = 6;
// The longest name a directory entry holds on the file systems in use
// (NAME_MAX on Linux, a path component on NTFS).
constexpr size_t kLongestName = 255;

const char kSuffixChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool is_suffix_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string pv_temp_prefix(const std::string& base) {
  const size_t room = kLongestName - kSuffixLength - 2;  // the two dots
  size_t keep = std::min(base.size(), room);
  // Never end inside a UTF-8 sequence: back off over continuation bytes.
  while (keep > 0 && keep < base.size() && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
    --keep;
  return "." + base.substr(0, keep) + ".";
}

std::string pv_temp_name(const std::string& prefix) {
  static thread_local std::mt19937 pick{std::random_device{}()};
  std::uniform_int_distribution<size_t> index(0, sizeof kSuffixChars - 2);
  std::string name = prefix;
  for (size_t i = 0; i < kSuffixLength; ++i) name += kSuffixChars[index(pick)];
  return name;
}

bool pv_is_temp_name(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kSuffixLength || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  for (size_t i = prefix.size(); i < name.size(); ++i)
    if (!is_suffix_char(name[i])) return false;
  return true;
}
