// The "-c" matcher: what it matches and what it refuses. The table runs in
// both builds; where the C library has a POSIX matcher, the one both builds
// used to follow, every accepted case is also checked against it.
#include <gtest/gtest.h>

#include <string>

#include "comm_pattern.h"
#ifndef _WIN32
#include <regex.h>
#endif

namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

const MatchCase kMatches[] = {
    // Anchors, alternation and groups.
    {"^qv-(alpha|gamma)$", "qv-alpha", true},
    {"^qv-(alpha|gamma)$", "qv-alphas", false},
    {"alpha|beta", "qv-beta", true},
    {"", "anything", true},
    {"a^b", "a^b", false},         // "^" is an anchor wherever it stands
    {"a$b", "a$b", false},
    {"(^a)", "ba", false},
    {"a)", "a)", true},            // an unmatched ")" is a literal
    {"(|x)y", "y", true},          // empty alternatives
    {"()", "", true},
    // Repetitions and counts.
    {"^a{2,3}$", "aa", true},
    {"^a{2,3}$", "aaaa", false},
    {"^a{2}$", "aa", true},
    {"^a{,2}$", "aaa", false},
    {"^a{2,}$", "aaaaa", true},
    {"^a{0}b$", "b", true},
    {"^a{1,2}{3}$", "aaaaaa", true},
    {"^(ab|c)+$", "abcab", true},
    {"^(ab|c)+$", "abca", false},
    {"^(a*)*$", "aaa", true},
    {"^(a|)+b", "aab", true},
    {"a**", "", true},
    {"x+?", "y", true},
    // Bracket expressions in the C locale.
    {"^[]a]+$", "]a]", true},
    {"^[^]a]$", "]", false},
    {"^[a-]$", "-", true},
    {"^[%--]$", "*", true},
    {"^[[:alpha:][:digit:]_]+$", "ab_12", true},
    {"[[:alpha:]]", "\xE9", false},    // ASCII classes only
    {"^[\x80-\xFF]$", "\xE9", true},    // ranges in byte order
    {"^[[.a.]-c]$", "b", true},
    {"^[[=e=]]$", "e", true},
    {"[\\w]", "\\", true},              // a backslash is literal in a bracket
    {"^[[:space:]]$", "\t", true},
    {"^[[:punct:]]$", "~", true},
    {"^[[:cntrl:]]$", "\x7F", true},
    {"^[^a]$", "\n", true},
    {"^.$", "\xFF", true},
    // The GNU escapes.
    {"^\\w+$", "a_1", true},
    {"\\W", "abc", false},
    {"\\s", "a b", true},
    {"^\\S+$", "a b", false},
    {"\\bk\\b", "a k b", true},
    {"\\bk\\b", "aka", false},
    {"\\B", "", true},
    {"\\B", "a", false},
    {"\\<w", "x w", true},
    {"\\<w", "xw", false},
    {"x\\>", "x-y", true},
    {"\\`a", "ba", false},
    {"a\\'", "ba", true},
    {"\\.", "a.b", true},
    {"\\.", "ab", false},
    {"\\0", "0", true},
    {"\\{", "{", true},
    // Patterns that take a backtracking matcher exponential time take this
    // one a pass over the name.
    {"^(.*)*x$", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    {"^(a|a)*b$", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    {"^((a+)+)+c", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac", true},
};

TEST(CommPattern, MatchesAsTheCLibraryDoes) {
  for (const MatchCase& c : kMatches) {
    CommPattern p;
    ASSERT_TRUE(p.compile(c.pattern)) << c.pattern;
    EXPECT_EQ(c.matches, p.matches(c.name)) << c.pattern << " on " << c.name;
#ifndef _WIN32
    regex_t re;
    ASSERT_EQ(0, regcomp(&re, c.pattern, REG_EXTENDED | REG_NOSUB)) << c.pattern;
    EXPECT_EQ(c.matches, regexec(&re, c.name, 0, nullptr, 0) == 0) << "the C library: " << c.pattern;
    regfree(&re);
#endif
  }
}

std::string times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(CommPattern, RefusesWhatIsNoExpressionOrPastItsBounds) {
  const struct {
    std::string pattern;
    PatternError error;
  } cases[] = {
      {"a(b", PatternError::kSyntax},
      {"*a", PatternError::kSyntax},
      {"a|+b", PatternError::kSyntax},
      {"^*", PatternError::kSyntax},   // an anchor cannot be repeated
      {"\\b+", PatternError::kSyntax},
      {"{1}", PatternError::kSyntax},
      {"a{", PatternError::kSyntax},
      {"a{}", PatternError::kSyntax},
      {"a{x}", PatternError::kSyntax},
      {"a{2,1}", PatternError::kSyntax},
      {"[a", PatternError::kSyntax},
      {"[z-a]", PatternError::kSyntax},
      {"[a-c-e]", PatternError::kSyntax},
      {"[[:alpha:]-z]", PatternError::kSyntax},
      {"[[:foo:]]", PatternError::kSyntax},
      {"[[.ab.]]", PatternError::kSyntax},
      {"a\\", PatternError::kSyntax},
      {"(a)\\1", PatternError::kBackReference},
      {times("a", 4097), PatternError::kTooLong},
      {times("(", 20000), PatternError::kTooLong},
      {times("(", 33) + "a" + times(")", 33), PatternError::kTooDeep},
      {"a{256}", PatternError::kCountTooLarge},
      {"a{1,99999999999999999999}", PatternError::kCountTooLarge},
      {"((((a{1,100}){1,100}){1,100}){1,100})", PatternError::kTooLarge},
      {"a{255}{255}", PatternError::kTooLarge},
  };
  for (const auto& c : cases) {
    CommPattern p;
    EXPECT_FALSE(p.compile(c.pattern)) << c.pattern.substr(0, 60);
    EXPECT_EQ(c.error, p.error) << c.pattern.substr(0, 60);
  }
  // At the bounds themselves a pattern is taken.
  const std::string at_bounds[] = {times("a", 4096), times("(", 32) + "a" + times(")", 32), "a{255}"};
  for (const std::string& ok : at_bounds) {
    CommPattern p;
    EXPECT_TRUE(p.compile(ok)) << ok.substr(0, 60);
  }
}

TEST(CommPattern, RefusalsSayWhichBound) {
  EXPECT_EQ("invalid expression 'a(b' for -c", pattern_error_text(PatternError::kSyntax, "a(b", "-c"));
  EXPECT_EQ("invalid expression 'a?(' for -c", pattern_error_text(PatternError::kSyntax, "a\x1b(", "-c"));
  EXPECT_EQ("expression for --cmdline nests groups deeper than 32",
            pattern_error_text(PatternError::kTooDeep, "", "--cmdline"));
}

}  // namespace
