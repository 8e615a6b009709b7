// A "-c" pattern: a POSIX extended regular expression matched against a
// command name. The C library's matcher where there is one
// (comm_pattern_posix.cpp); elsewhere std::regex (comm_pattern_win32.cpp).
#pragma once

#include <memory>
#include <string>

class CommPattern {
 public:
  CommPattern();
  ~CommPattern();
  CommPattern(const CommPattern&) = delete;
  CommPattern& operator=(const CommPattern&) = delete;

  // False when `pattern` is no extended regular expression.
  bool compile(const std::string& pattern);
  // True when the pattern matches the whole name somewhere.
  bool matches(const char* comm) const;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
};
