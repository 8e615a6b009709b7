// What reaches a terminal from a process: controls of every kind and broken
// UTF-8 as "?", characters as they are.
#include <gtest/gtest.h>

#include <string>

#include "printable.h"

namespace {

TEST(Printable, ControlsAndBrokenBytesBecomeQuestionMarks) {
  const struct {
    std::string bytes, shown;
  } cases[] = {
      {"postgres", "postgres"},
      {"a\x1b[31mb\x07\x08\r\t\x7f", "a?[31mb?????"},
      {"\x9b" "31m", "?31m"},                  // a raw C1 byte
      {"\xC2\x9B" "31m\xC2\x80\xC2\x9F", "?31m??"},  // C1 as UTF-8: one "?" each
      {"\xC2\xA0\xC3\xA9", "\xC2\xA0\xC3\xA9"},      // U+00A0 and on are text
      {"\xE6\xBC\xA2\xE5\xAD\x97", "\xE6\xBC\xA2\xE5\xAD\x97"},  // wide
      {"e\xCC\x81", "e\xCC\x81"},                    // combining
      {"\xF0\x9F\x90\x8D", "\xF0\x9F\x90\x8D"},
      {"a\xFFz", "a?z"},
      {"\xE2\x96", "??"},                            // cut off
      {"\xED\xA0\x80", "???"},                       // a surrogate
      {"\xC0\xAF", "??"},                            // overlong
  };
  for (const auto& c : cases) EXPECT_EQ(c.shown, printable(c.bytes)) << c.bytes;
}

}  // namespace
