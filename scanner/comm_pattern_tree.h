// The parsed "-c" pattern, between the parser and the program it becomes.
#pragma once

#include <bitset>
#include <string>
#include <vector>

#include "comm_pattern.h"

enum class NodeKind { kSet, kAssert, kConcat, kAlternation, kRepeat };

struct Node {
  NodeKind kind = NodeKind::kConcat;
  std::bitset<256> set;                              // kSet: the bytes it takes
  PatternAssert test = PatternAssert::kLineStart;    // kAssert
  int min = 0, max = 0;                              // kRepeat: max -1 is unbounded
  std::vector<Node> kids;                            // kConcat, kAlternation: in order; kRepeat: one
};

// The tree of `pattern`, or why it is refused; checks length, nesting and
// counts, not the size of the program (CommPattern::compile does).
PatternError parse_comm_pattern(const std::string& pattern, Node& tree);
