#include <regex>

#include "comm_pattern.h"

// The C runtime has no POSIX matcher.
struct CommPattern::Compiled {
  std::regex re;
};

CommPattern::CommPattern() = default;
CommPattern::~CommPattern() = default;

bool CommPattern::compile(const std::string& pattern) {
  // std::regex reports a bad pattern only by throwing; that is turned into
  // a value here, at the one place that compiles patterns.
  try {
    auto c = std::make_unique<Compiled>();
    c->re.assign(pattern, std::regex::extended | std::regex::nosubs);
    compiled_ = std::move(c);
    return true;
  } catch (const std::regex_error&) {
    return false;
  }
}

bool CommPattern::matches(const char* comm) const {
  return compiled_ && std::regex_search(comm, compiled_->re);
}
