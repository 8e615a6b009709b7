// The "-c" matcher against the C library's regcomp and regexec in the C
// locale, the matcher the native build used before: the input, cut at its
// first NUL byte, is a pattern and a name. Where both accept the pattern
// they must agree on the name; a pattern the C library refuses is refused
// here too. Back-references, which this matcher refuses on purpose, and
// patterns past its bounds, which the C library may take gigabytes or its
// whole stack to compile, are not put to the C library; nor are chains of
// more than two repetition operators ("a++"), counts whose product passes
// 50 and programs of more than 300 steps, which the C library writes out
// at its compile time and takes seconds over (also in a pattern it then
// refuses). A backslash inside a count ("a{\0,3}"), which the C library
// reads in ways of its own, is refused here on purpose.
#include <regex.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "comm_pattern.h"

namespace {

// The longest run of repetition operators applied one after the other.
int longest_repetition_run(const std::string& p) {
  int run = 0, longest = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (c == '*' || c == '+' || c == '?') {
      ++run;
    } else if (c == '{') {
      ++run;
      while (i + 1 < p.size() && p[i] != '}') ++i;
    } else {
      run = 0;
      if (c == '\\') ++i;
    }
    if (run > longest) longest = run;
  }
  return longest;
}

// The numbers of every "{m,n}" multiplied, each at least 1.
long count_product(const std::string& p) {
  long product = 1, number = 0;
  bool in_count = false;
  for (char c : p) {
    if (c == '{') {
      in_count = true;
      number = 0;
    } else if (in_count && c >= '0' && c <= '9') {
      number = std::min(number * 10 + (c - '0'), 100000L);
    } else if (in_count && c == '}') {
      product = std::min(product * std::max(number, 1L), 100000L);
      in_count = false;
    }
  }
  return product;
}

bool backslash_in_count(const std::string& p) {
  for (size_t open = p.find('{'); open != std::string::npos; open = p.find('{', open + 1)) {
    const size_t close = p.find('}', open);
    if (p.find('\\', open) < close) return true;
  }
  return false;
}

bool oracle_compiles(const std::string& pattern, regex_t& re) {
  return regcomp(&re, pattern.c_str(), REG_EXTENDED | REG_NOSUB) == 0;
}

[[noreturn]] void disagree(const char* what, const std::string& pattern, const std::string& name) {
  std::fprintf(stderr, "%s: pattern '%s' name '%s'\n", what, pattern.c_str(), name.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t cut = text.find('\0');
  const std::string pattern = text.substr(0, cut);
  std::string name = cut == std::string::npos ? "" : text.substr(cut + 1);
  name = name.substr(0, name.find('\0')).substr(0, 255);

  CommPattern ours;
  ours.compile(pattern);
  const PatternError e = ours.error;
  if (e != PatternError::kNone && e != PatternError::kSyntax) return 0;
  if (longest_repetition_run(pattern) > 2 || count_product(pattern) > 50) return 0;
  if (e == PatternError::kNone && ours.steps.size() > 300) return 0;
  regex_t re;
  const bool theirs = oracle_compiles(pattern, re);
  if (e == PatternError::kSyntax) {
    if (theirs && !backslash_in_count(pattern)) {
      regfree(&re);
      disagree("refused, but the C library accepts", pattern, name);
    }
    if (theirs) regfree(&re);
    return 0;
  }
  if (!theirs) disagree("accepted, but the C library refuses", pattern, name);
  const bool expected = regexec(&re, name.c_str(), 0, nullptr, 0) == 0;
  regfree(&re);
  if (ours.matches(name.c_str()) != expected)
    disagree(expected ? "no match, the C library matches" : "a match, the C library has none", pattern, name);
  return 0;
}
