/*
 * Compiles a parsed pattern into a flat list of steps and runs it over a name. The emitter walks
 * the tree and fills in jump targets once it knows where they land. Matching takes the name byte
 * by byte with a list of every step waiting for a byte; reach follows the steps that take none and
 * refills that list for the next position. No way through is ever retried, so there is no
 * backtracking.
 */
#include "comm_pattern.h"

#include <cstring>

#include "comm_pattern_tree.h"
#include "printable.h"
#include "quorvel.h"

namespace {

// Once `too_large` is set it stays set, and emit returns -1. An index from emit may therefore be
// used to patch a step only after `too_large` has been checked.
struct Emitter {
  CommPattern& out;
  bool too_large = false;

  int emit(PatternOp op, int a = 0, int b = 0) {
    if (out.steps.size() >= kPatternMaxSteps) {
      too_large = true;
      return -1;
    }
    out.steps.push_back({op, a, b});
    return static_cast<int>(out.steps.size()) - 1;
  }
  // The index the next step will get, used as the target of a branch past everything written so
  // far. It is valid even at the end, because compile appends kMatch last.
  int here() const { return static_cast<int>(out.steps.size()); }

  // Counted repetitions are written out copy by copy, so the program's cap
  // also bounds nested counts, whose sizes multiply.
  void node(const Node& n) {
    if (too_large) return;
    switch (n.kind) {
      case NodeKind::kSet:
        out.sets.push_back(n.set);
        emit(PatternOp::kByte, static_cast<int>(out.sets.size()) - 1);
        return;
      case NodeKind::kAssert: emit(PatternOp::kAssert, static_cast<int>(n.test)); return;
      case NodeKind::kConcat:
        for (const Node& k : n.kids) node(k);
        return;
      case NodeKind::kAlternation: alternation(n); return;
      case NodeKind::kRepeat: repeat(n.kids[0], n.min, n.max); return;
    }
  }

  // "a|b" becomes 0: split to 1 or 3, 1: byte a, 2: jump to 4, 3: byte b, with 4 being whatever
  // follows. Each branch but the last has a split before it and a jump after it.
  void alternation(const Node& n) {
    std::vector<int> jumps;
    for (size_t k = 0; k + 1 < n.kids.size() && !too_large; ++k) {
      const int split = emit(PatternOp::kSplit);
      node(n.kids[k]);
      jumps.push_back(emit(PatternOp::kJump));
      if (too_large) return;
      out.steps[static_cast<size_t>(split)].a = split + 1;
      out.steps[static_cast<size_t>(split)].b = here();
    }
    node(n.kids.back());
    if (too_large) return;
    for (int j : jumps) out.steps[static_cast<size_t>(j)].a = here();
  }

  // "a{2,4}" writes two plain copies at 0 and 1, then a split at 2 and at 4, each before another
  // copy and each able to leave for 6. A maximum of 0 writes nothing, and a negative one means no
  // limit.
  void repeat(const Node& kid, int min, int max) {
    for (int k = 0; k < min && !too_large; ++k) node(kid);
    if (max < 0) {
      // Any number more: try the body, or leave.
      const int loop = emit(PatternOp::kSplit);
      node(kid);
      emit(PatternOp::kJump, loop);
      if (too_large) return;
      // A body that can match nothing, as in "(a*)*", leads back here without taking a byte; the
      // `seen` marks in reach stop that circle.
      out.steps[static_cast<size_t>(loop)] = {PatternOp::kSplit, loop + 1, here()};
      return;
    }
    // Up to max - min more, each one only after the one before.
    std::vector<int> splits;
    for (int k = min; k < max && !too_large; ++k) {
      splits.push_back(emit(PatternOp::kSplit));
      node(kid);
    }
    if (too_large) return;
    for (int s : splits) out.steps[static_cast<size_t>(s)] = {PatternOp::kSplit, s + 1, here()};
  }
};

bool word_byte(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// `before` and `after` are the bytes around the position, -1 past an end.
bool holds(PatternAssert test, int before, int after) {
  // The outside of the name counts as no word byte, so a word edge is found at both ends of
  // "sshd".
  const bool w0 = before >= 0 && word_byte(before), w1 = after >= 0 && word_byte(after);
  switch (test) {
    case PatternAssert::kLineStart: return before < 0;
    case PatternAssert::kLineEnd: return after < 0;
    case PatternAssert::kWordEdge: return w0 != w1;
    case PatternAssert::kNotWordEdge: return w0 == w1;
    case PatternAssert::kWordStart: return !w0 && w1;
    case PatternAssert::kWordEnd: return w0 && !w1;
  }
  return false;
}

// What one match keeps while it walks the name. A step is reached at most
// once per position: `seen` holds the position (plus one) it last was.
struct Walk {
  const CommPattern& p;
  // Marks start at 0, so storing the position plus one keeps position 0 apart from "not reached
  // yet". Nothing has to be cleared between positions.
  std::vector<unsigned> seen;
  std::vector<int> stack;
  unsigned position = 0;
};

// Adds `pc` and every step reached from it without taking a byte to
// `byte_steps`; true when that reaches the end of the pattern.
bool reach(Walk& w, std::vector<int>& byte_steps, int pc, int before, int after) {
  bool matched = false;
  w.stack.assign(1, pc);
  while (!w.stack.empty()) {
    const int at = w.stack.back();
    w.stack.pop_back();
    if (w.seen[static_cast<size_t>(at)] == w.position + 1) continue;
    w.seen[static_cast<size_t>(at)] = w.position + 1;
    const PatternStep& s = w.p.steps[static_cast<size_t>(at)];
    switch (s.op) {
      case PatternOp::kByte: byte_steps.push_back(at); break;
      case PatternOp::kJump: w.stack.push_back(s.a); break;
      case PatternOp::kSplit:
        // `a` is followed before `b`, but the order does not affect the answer, which only tells
        // whether some way matches.
        w.stack.push_back(s.b);
        w.stack.push_back(s.a);
        break;
      case PatternOp::kAssert:
        if (holds(static_cast<PatternAssert>(s.a), before, after)) w.stack.push_back(at + 1);
        break;
      case PatternOp::kMatch: matched = true; break;
    }
  }
  return matched;
}

}  // namespace

std::string pattern_error_text(PatternError e, const std::string& pattern, const char* option) {
  const std::string quoted = "invalid expression '" + printable(pattern) + "' for " + option;
  switch (e) {
    case PatternError::kNone: break;
    case PatternError::kSyntax: return quoted;
    case PatternError::kBackReference: return quoted + ": back-references are not supported";
    case PatternError::kTooLong:
      return fmt("expression for %s is longer than %zu bytes", option, kPatternMaxLength);
    case PatternError::kTooDeep:
      return fmt("expression for %s nests groups deeper than %d", option, kPatternMaxDepth);
    case PatternError::kCountTooLarge:
      return fmt("expression for %s counts a repetition past %d", option, kPatternMaxCount);
    case PatternError::kTooLarge:
      return fmt("expression for %s is too large (more than %zu steps with its counts written out)", option,
                 kPatternMaxSteps);
  }
  return {};
}

bool CommPattern::compile(const std::string& pattern) {
  Node tree;
  error = parse_comm_pattern(pattern, tree);
  if (error != PatternError::kNone) return false;
  // Built aside, so a refused pattern leaves the earlier steps and sets in place.
  CommPattern program;
  Emitter emitter{program};
  emitter.node(tree);
  emitter.emit(PatternOp::kMatch);
  if (emitter.too_large) {
    error = PatternError::kTooLarge;
    return false;
  }
  steps = std::move(program.steps);
  sets = std::move(program.sets);
  return true;
}

bool CommPattern::matches(const char* comm) const {
  // Without a successful compile nothing matches. An empty pattern is different: it compiles to a
  // lone kMatch and matches every name.
  if (steps.empty()) return false;
  const int length = static_cast<int>(std::strlen(comm));
  auto byte = [&](int i) { return i < length ? static_cast<unsigned char>(comm[i]) : -1; };
  Walk w{*this, std::vector<unsigned>(steps.size(), 0), {}, 0};
  std::vector<int> now, next;
  // A match may begin at every position: the start is reached anew at each.
  if (reach(w, now, 0, -1, byte(0))) return true;
  for (int i = 0; i < length; ++i) {
    // Unsigned, since a byte of 0x80 or more would otherwise be a negative index into the set.
    const unsigned char c = static_cast<unsigned char>(comm[i]);
    // The new position makes all earlier marks stale. It must be set before both calls to reach
    // below, which share the marks of this position.
    w.position = static_cast<unsigned>(i) + 1;
    next.clear();
    for (int at : now)
      if (sets[static_cast<size_t>(steps[static_cast<size_t>(at)].a)][c] &&
          reach(w, next, at + 1, c, byte(i + 1)))
        return true;
    if (reach(w, next, 0, c, byte(i + 1))) return true;
    std::swap(now, next);
  }
  return false;
}
