#include <regex.h>

#include "comm_pattern.h"

// The C library's matcher: std::regex backtracks recursively, so a pattern
// of nested repetitions can take seconds or the whole stack on one name.
struct CommPattern::Compiled {
  regex_t re;
};

CommPattern::CommPattern() = default;

CommPattern::~CommPattern() {
  if (compiled_) regfree(&compiled_->re);
}

bool CommPattern::compile(const std::string& pattern) {
  auto c = std::make_unique<Compiled>();
  if (regcomp(&c->re, pattern.c_str(), REG_EXTENDED | REG_NOSUB) != 0) return false;
  if (compiled_) regfree(&compiled_->re);
  compiled_ = std::move(c);
  return true;
}

bool CommPattern::matches(const char* comm) const {
  return compiled_ && regexec(&compiled_->re, comm, 0, nullptr, 0) == 0;
}
