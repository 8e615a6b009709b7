#include "temp_names.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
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

// Fresh bits for every name: processes forked from one parent must not
// share a sequence, and a system without a random device still gets names.
static uint64_t fresh_bits() {
  static std::atomic<uint64_t> counter{0};
  uint64_t x = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (counter++ * 0x9E3779B97F4A7C15ull);
  try {
    std::random_device device;
    x ^= static_cast<uint64_t>(device()) << 32 ^ device();
  } catch (const std::exception&) {
  }
  // splitmix64's finaliser spreads the bits.
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::string pv_temp_name(const std::string& prefix) {
  uint64_t bits = fresh_bits();
  std::string name = prefix;
  for (size_t i = 0; i < kSuffixLength; ++i, bits /= sizeof kSuffixChars - 1)
    name += kSuffixChars[bits % (sizeof kSuffixChars - 1)];
  return name;
}

bool pv_is_temp_name(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kSuffixLength || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  for (size_t i = prefix.size(); i < name.size(); ++i)
    if (!is_suffix_char(name[i])) return false;
  return true;
}
