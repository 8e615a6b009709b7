// A "-c" pattern: a POSIX extended regular expression, matched against a
// command name somewhere in it, with the GNU C library's syntax in the C
// locale (bytes, ranges in byte order, the classes of ASCII, "\w", "\s",
// "\b", "\<" and their kin) but no back-references. Both builds use this
// matcher: it follows every way through the pattern at once (a Thompson
// automaton), so its time grows with the name's length times the pattern's
// size and never with the pattern's nesting, and nothing it does recurses
// deeper than the pattern's bounded nesting.
#pragma once

#include <bitset>
#include <string>
#include <vector>

// What may be asked of the matcher. The counts keep compiling and matching
// small whatever the user types; a pattern beyond them is refused.
constexpr size_t kPatternMaxLength = 4096;  // bytes
constexpr int kPatternMaxDepth = 32;        // groups inside groups
constexpr int kPatternMaxCount = 255;       // the largest number in "{m,n}" (POSIX's least RE_DUP_MAX)
constexpr size_t kPatternMaxSteps = 10000;  // the program, counted repetitions written out

enum class PatternError {
  kNone,
  kSyntax,         // not an extended regular expression
  kBackReference,  // "\1" to "\9": no linear matcher can follow them
  kTooLong,
  kTooDeep,
  kCountTooLarge,
  kTooLarge,
};

// The text after "quorvel: error: " for a pattern refused for `option`
// ("-c", "--cmdline").
std::string pattern_error_text(PatternError e, const std::string& pattern, const char* option);

// One step of the program: take a byte of a set, branch, jump, test the
// position, or accept.
enum class PatternOp { kByte, kSplit, kJump, kAssert, kMatch };

// Zero-width tests at a position between two bytes.
enum class PatternAssert { kLineStart, kLineEnd, kWordEdge, kNotWordEdge, kWordStart, kWordEnd };

struct PatternStep {
  PatternOp op;
  int a = 0;  // kByte: index of the set; kSplit, kJump: the next step; kAssert: the test
  int b = 0;  // kSplit: the other next step
};

struct CommPattern {
  std::vector<PatternStep> steps;
  std::vector<std::bitset<256>> sets;
  PatternError error = PatternError::kNone;  // why the last compile refused its pattern

  // False when the pattern is refused (`error` says why); the program is
  // then left as it was.
  bool compile(const std::string& pattern);
  // True when the pattern matches `name` somewhere.
  bool matches(const char* name) const;
};
