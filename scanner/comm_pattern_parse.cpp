/*
 * Parses a pattern into the tree the compiler works from, by recursive descent: an alternation
 * holds branches, a branch holds atoms with their repetitions, and a group leads back to an
 * alternation. All methods move one shared cursor, `i`, and return false as soon as something is
 * refused, with the reason in `error`. Byte sets are settled here in full, so later stages need no
 * knowledge of classes or ranges.
 */
#include <cstring>

#include "comm_pattern.h"
#include "comm_pattern_tree.h"

namespace {

using Set = std::bitset<256>;

// The C locale's classes, spelled out so that neither build's runtime
// locale can widen them past ASCII.
bool in_class(const char* name, int c) {
  // Bytes of 0x80 and above fail every test here, so they belong to no class.
  const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z', digit = c >= '0' && c <= '9';
  const bool alpha = upper || lower, graph = c > 0x20 && c < 0x7F;
  if (!std::strcmp(name, "alpha")) return alpha;
  if (!std::strcmp(name, "digit")) return digit;
  if (!std::strcmp(name, "alnum")) return alpha || digit;
  if (!std::strcmp(name, "upper")) return upper;
  if (!std::strcmp(name, "lower")) return lower;
  if (!std::strcmp(name, "space")) return c == ' ' || (c >= '\t' && c <= '\r');
  if (!std::strcmp(name, "blank")) return c == ' ' || c == '\t';
  if (!std::strcmp(name, "punct")) return graph && !alpha && !digit;
  if (!std::strcmp(name, "print")) return graph || c == ' ';
  if (!std::strcmp(name, "graph")) return graph;
  if (!std::strcmp(name, "cntrl")) return c < 0x20 || c == 0x7F;
  if (!std::strcmp(name, "xdigit")) return digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  return false;
}

// Must list the same names as in_class: a name known only here would pass as a class that holds no
// byte.
bool known_class(const std::string& name) {
  static const char* const kNames[] = {"alpha", "digit", "alnum", "upper", "lower", "space",
                                       "blank", "punct", "print", "graph", "cntrl", "xdigit"};
  for (const char* n : kNames)
    if (name == n) return true;
  return false;
}

Set class_set(const char* name) {
  Set s;
  // Starts at 1 to leave NUL out, as all_bytes does.
  for (int c = 1; c < 256; ++c) s[static_cast<size_t>(c)] = in_class(name, c);
  return s;
}

Set byte_set(unsigned char c) {
  Set s;
  s[c] = true;
  return s;
}

// Every byte but NUL, which no name holds.
Set all_bytes() { return ~byte_set(0); }

bool repetition_char(char c) { return c == '*' || c == '+' || c == '?' || c == '{'; }

struct Parser {
  const std::string& s;
  size_t i = 0;
  PatternError error = PatternError::kNone;

  bool at_end() const { return i >= s.size(); }
  // Returns 0 past the end, which a NUL in the pattern would give too; where the difference
  // matters, callers ask at_end as well.
  unsigned char peek(size_t ahead = 0) const {
    return i + ahead < s.size() ? static_cast<unsigned char>(s[i + ahead]) : 0;
  }
  // The first reason is kept, and the result is false so that a caller can refuse and return in
  // one statement.
  bool fail(PatternError e) {
    if (error == PatternError::kNone) error = e;
    return false;
  }

  static Node set_node(const Set& set) {
    Node n;
    n.kind = NodeKind::kSet;
    n.set = set;
    return n;
  }
  static Node assert_node(PatternAssert test) {
    Node n;
    n.kind = NodeKind::kAssert;
    n.test = test;
    return n;
  }

  // One element of a bracket expression after its "[": a byte, or a class
  // (`is_class`), whose "[:", "[." or "[=" form is read whole.
  bool bracket_element(Set& set, unsigned char& byte, bool& is_class, bool& is_equivalence) {
    is_class = is_equivalence = false;
    if (peek() == '[' && (peek(1) == ':' || peek(1) == '.' || peek(1) == '=')) {
      const char kind = static_cast<char>(peek(1));
      const char close[] = {kind, ']', 0};
      // For "[[:digit:]]" the cursor is at 1 and the closing ":]" is found at 8. The name is the
      // five bytes from 3, and the cursor moves to 10, the bracket's own "]".
      const size_t end = s.find(close, i + 2);
      if (end == std::string::npos) return fail(PatternError::kSyntax);
      const std::string name = s.substr(i + 2, end - i - 2);
      i = end + 2;
      if (kind == ':') {
        if (!known_class(name)) return fail(PatternError::kSyntax);
        set = class_set(name.c_str());
        is_class = true;
        return true;
      }
      // In the C locale a collating element or an equivalence class is
      // one byte and stands for that byte.
      if (name.size() != 1) return fail(PatternError::kSyntax);
      byte = static_cast<unsigned char>(name[0]);
      // "[=a=]" adds the byte a like a plain "a", but bracket refuses it as either end of a range,
      // which it allows for "[.a.]".
      is_equivalence = kind == '=';
      return true;
    }
    if (at_end()) return fail(PatternError::kSyntax);
    byte = peek();
    ++i;
    return true;
  }

  // After the "[": the set up to and with its "]".
  bool bracket(Set& out) {
    bool negate = false;
    if (peek() == '^') {
      negate = true;
      ++i;
    }
    Set set;
    for (bool first = true;; first = false) {
      if (at_end()) return fail(PatternError::kSyntax);
      // A "]" in first place, also right after "^", is an ordinary byte: "[]a]" holds "]" and "a".
      if (peek() == ']' && !first) {
        ++i;
        break;
      }
      Set element;
      unsigned char low = 0;
      bool is_class = false, is_equivalence = false;
      if (!bracket_element(element, low, is_class, is_equivalence)) return false;
      // A "-" right before the closing "]" is no range, so "[a-]" holds "a" and "-".
      if (peek() == '-' && peek(1) != ']' && i + 1 < s.size()) {
        // A range, from a byte or a collating element to another.
        if (is_class || is_equivalence) return fail(PatternError::kSyntax);
        ++i;
        Set unused;
        unsigned char high = 0;
        if (!bracket_element(unused, high, is_class, is_equivalence)) return false;
        if (is_class || is_equivalence || high < low) return fail(PatternError::kSyntax);
        for (int c = low; c <= high; ++c) set[static_cast<size_t>(c)] = true;
        // The end of one range cannot start another: "[a-c-e]" is refused, while "[a-c-]" adds a
        // plain "-".
        if (peek() == '-' && peek(1) != ']') return fail(PatternError::kSyntax);
        continue;
      }
      if (is_class)
        set |= element;
      else
        set[low] = true;
    }
    // Clears a NUL that the pattern itself brought in; the negated form leaves it out through
    // all_bytes.
    set[0] = false;
    out = negate ? all_bytes() & ~set : set;
    return true;
  }

  // "\" and the byte after it.
  bool escape(Node& atom, bool& repeatable) {
    ++i;
    if (at_end()) return fail(PatternError::kSyntax);
    const unsigned char c = peek();
    ++i;
    // The same bytes as word_byte in the matcher, so "\w" and the word edges agree on what a word
    // is.
    Set word = class_set("alnum");
    word['_'] = true;
    switch (c) {
      case 'w': atom = set_node(word); break;
      case 'W': atom = set_node(all_bytes() & ~word); break;
      case 's': atom = set_node(class_set("space")); break;
      case 'S': atom = set_node(all_bytes() & ~class_set("space")); break;
      case 'b': atom = assert_node(PatternAssert::kWordEdge); break;
      case 'B': atom = assert_node(PatternAssert::kNotWordEdge); break;
      case '<': atom = assert_node(PatternAssert::kWordStart); break;
      case '>': atom = assert_node(PatternAssert::kWordEnd); break;
      case '`': atom = assert_node(PatternAssert::kLineStart); break;
      case '\'': atom = assert_node(PatternAssert::kLineEnd); break;
      // Any other byte after the backslash stands for itself: "\." is a dot and "\n" the letter n.
      default:
        if (c >= '1' && c <= '9') return fail(PatternError::kBackReference);
        atom = set_node(byte_set(c));
        return true;
    }
    // A position test takes no byte and cannot be repeated, so branch refuses "\b*".
    repeatable = atom.kind == NodeKind::kSet;
    return true;
  }

  bool atom(int depth, Node& out, bool& repeatable) {
    repeatable = true;
    const unsigned char c = peek();
    switch (c) {
      case '(': {
        // The outermost level is depth 0, so 32 groups may be nested and the 33rd is refused.
        if (depth >= kPatternMaxDepth) return fail(PatternError::kTooDeep);
        ++i;
        if (!alternation(depth + 1, out)) return false;
        if (peek() != ')' || at_end()) return fail(PatternError::kSyntax);
        ++i;
        return true;
      }
      case '.': ++i; out = set_node(all_bytes()); return true;
      case '[': {
        ++i;
        Set set;
        if (!bracket(set)) return false;
        out = set_node(set);
        return true;
      }
      case '^': ++i; out = assert_node(PatternAssert::kLineStart); repeatable = false; return true;
      case '$': ++i; out = assert_node(PatternAssert::kLineEnd); repeatable = false; return true;
      case '\\': return escape(out, repeatable);
      // Also takes a ")" outside any group, since branch stops at one only inside a group; it then
      // matches itself.
      default: ++i; out = set_node(byte_set(c)); return true;
    }
  }

  // Digits of a count, none meaning `absent`.
  bool count(int& value, bool& present) {
    present = false;
    value = 0;
    while (!at_end() && peek() >= '0' && peek() <= '9') {
      present = true;
      value = value * 10 + (peek() - '0');
      // Tested after each digit, so the value never passes 2559 and a long run of digits cannot
      // overflow it.
      if (value > kPatternMaxCount) return fail(PatternError::kCountTooLarge);
      ++i;
    }
    return true;
  }

  // The operator at `i`, one of "*", "+", "?" or a "{m,n}" count.
  bool repetition(int& min, int& max) {
    const char c = static_cast<char>(peek());
    ++i;
    // A maximum of -1 means no limit, which the emitter turns into a loop.
    if (c == '*') return min = 0, max = -1, true;
    if (c == '+') return min = 1, max = -1, true;
    if (c == '?') return min = 0, max = 1, true;
    bool has_min = false, has_max = false;
    if (!count(min, has_min)) return false;
    // "{3}" keeps this maximum of 3, "{3,}" turns it into -1, and "{,5}" counts from 0 to 5.
    max = min;
    if (peek() == ',') {
      ++i;
      if (!count(max, has_max)) return false;
      if (!has_max) max = -1;
      has_min = true;  // "{,n}" counts from 0
    }
    if (!has_min || peek() != '}' || at_end()) return fail(PatternError::kSyntax);
    ++i;
    if (max >= 0 && max < min) return fail(PatternError::kSyntax);
    return true;
  }

  // A branch may be empty, as after the bar in "a|"; it becomes a concatenation of nothing, which
  // matches without taking a byte.
  bool branch(int depth, Node& out) {
    out.kind = NodeKind::kConcat;
    while (!at_end() && peek() != '|' && !(peek() == ')' && depth > 0)) {
      // An operator with nothing before it is refused, as in "*a", "a|*b" or "(+a)".
      if (repetition_char(static_cast<char>(peek()))) return fail(PatternError::kSyntax);
      Node piece;
      bool repeatable = true;
      if (!atom(depth, piece, repeatable)) return false;
      // Operators stack, each wrapping the piece built so far: "a+?" is an optional repeat around
      // a repeat of one or more.
      while (!at_end() && repetition_char(static_cast<char>(peek()))) {
        if (!repeatable) return fail(PatternError::kSyntax);
        Node repeat;
        repeat.kind = NodeKind::kRepeat;
        if (!repetition(repeat.min, repeat.max)) return false;
        repeat.kids.push_back(std::move(piece));
        piece = std::move(repeat);
      }
      out.kids.push_back(std::move(piece));
    }
    return true;
  }

  // Adds at least one branch before it succeeds, even for an empty pattern, which the emitter
  // relies on when it takes the last one.
  bool alternation(int depth, Node& out) {
    out.kind = NodeKind::kAlternation;
    for (;;) {
      Node b;
      if (!branch(depth, b)) return false;
      out.kids.push_back(std::move(b));
      if (peek() != '|' || at_end()) return true;
      ++i;
    }
  }
};

}  // namespace

PatternError parse_comm_pattern(const std::string& pattern, Node& tree) {
  if (pattern.size() > kPatternMaxLength) return PatternError::kTooLong;
  Parser p{pattern};
  // At depth 0 a branch ends only at "|" or at the end of the pattern, so success means all of it
  // was read. After a refusal `tree` may be partly filled and is not to be used.
  if (!p.alternation(0, tree)) return p.error;
  return PatternError::kNone;
}
