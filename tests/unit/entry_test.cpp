// The text entry without a display: editing keys and filters, the caret and
// the selection, clicks and drags, scrolling and alignment. With no style
// manager every byte is 8 pixels wide, and nothing here may touch the
// (null) display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "design_switch.h"
#include "entry.h"
#include "themes.h"

namespace {

// One key event as on_key() receives it. The text may hold several bytes, be empty or be null.
struct Key {
  KeySym sym;
  const char* text;  // what XLookupString gives for the key
};
// BackSpace, Delete and Return come with control bytes as their text, so on_key() has to know them
// by their symbol; text that begins with a control byte is otherwise refused.
const Key kBackSpace{XK_BackSpace, "\b"};
const Key kDelete{XK_Delete, "\x7f"};
const Key kLeft{XK_Left, ""};
const Key kRight{XK_Right, ""};
const Key kHome{XK_Home, ""};
const Key kEnd{XK_End, ""};
const Key kReturn{XK_Return, "\r"};
const Key kKeypadEnter{XK_KP_Enter, "\r"};
// Only the first byte sets the symbol, so typed("12a3") is one key event that brings four bytes.
// The cast keeps a byte above 127 from turning negative where char is signed.
Key typed(const char* text) { return {static_cast<unsigned char>(text[0]), text}; }

// 100 by 32 at (10, 10): without the design the inset is 8, so the text
// starts at x 18 and the inner width is 84 pixels, 10.5 bytes.
GtkEntry make_entry(int width = 100) {
  // The last four numbers are edges, so the default box reaches x 110 and y 42. Focus is set by
  // hand because an unfocused entry refuses all keys.
  GtkEntry e(nullptr, 0, nullptr, nullptr, 10, 10, 10 + width, 42);
  e.focused = true;
  return e;
}

class EntryTest : public ::testing::Test {
 protected:
  // The pixel positions in most tests count on the flat inset of 8; tests that need rounding
  // switch it on themselves.
  void SetUp() override { set_design(false); }
  void TearDown() override {
    set_design(false);
    // The theme is a global pointer that one test sets, and entries built later would take their
    // colours from it.
    g_theme = nullptr;
  }
};

// The cases fill this by position, so the order of the members matters: {false, 0, 3} is a limit
// of three bytes. Case mode 1 means upper and 2 means lower, and a limit of 0 means none.
struct Filters {
  bool digits_only = false;
  int case_mode = 0;
  int max_length = 0;
  bool editable = true;
};

struct EditCase {
  const char* name;
  std::string text;  // put in directly, with the caret and anchor below
  int cursor, anchor;
  Filters filters;
  std::vector<Key> keys;
  std::string want_text;
  int want_cursor, want_anchor;
  // This counts calls, not differences in the text: typing into a full entry leaves it as it was
  // but still counts one, while BackSpace at the start counts none.
  int want_changes;  // on_change calls over all keys
  bool want_last;  // what the last key returned
};

TEST_F(EntryTest, EditingKeys) {
  const Filters none;
  const Filters digits{true};
  const Filters upper{false, 1};
  const Filters lower{false, 2};
  const Filters three{false, 0, 3};
  const Filters three_digits{true, 0, 3};
  const Filters read_only{false, 0, 0, false};
  // Typing removes the selection first, then filters and counts what fits. With "123456", caret 4
  // and anchor 1, the letter "a" under digits_only removes "234" and is then dropped itself,
  // leaving "156". The first byte decides whether text is taken at all: "\x01x" is refused whole,
  // while the tab inside "a\tb" is merely skipped. In the last case "a", "bc", BackSpace and the
  // first Delete make four changes; Left and the Delete at the end make none.
  const std::vector<EditCase> cases = {
      {"InsertsAtTheCaret", "ac", 1, 1, none, {typed("b")}, "abc", 2, 2, 1, true},
      {"DigitsOnlyDropsTheLetter", "", 0, 0, digits, {typed("12a3")}, "123", 3, 3, 1, true},
      {"MaxLengthTakesOnlyWhatFits", "12", 2, 2, three, {typed("45")}, "124", 3, 3, 1, true},
      {"FullEntryStillReportsTheKey", "123", 3, 3, three, {typed("4")}, "123", 3, 3, 1, true},
      {"UpperCase", "", 0, 0, upper, {typed("aZ1-q")}, "AZ1-Q", 5, 5, 1, true},
      {"LowerCase", "", 0, 0, lower, {typed("AbZ")}, "abz", 3, 3, 1, true},
      {"ControlBytesInsideTheTextAreSkipped", "", 0, 0, none, {typed("a\tb")}, "ab", 2, 2, 1, true},
      {"TypingReplacesTheSelection", "Sample", 1, 4, none, {typed("x")}, "Sxle", 2, 2, 1, true},
      {"FilteredKeyStillDeletesTheSelection", "123456", 4, 1, digits, {typed("a")}, "156", 1, 1, 1,
       true},
      {"ReplacingFreesRoomUnderMaxLength", "123", 0, 3, three_digits, {typed("9876")}, "987", 3, 3,
       1, true},
      {"BackSpaceAtTheStart", "abc", 0, 0, none, {kBackSpace}, "abc", 0, 0, 0, true},
      {"DeleteAtTheEnd", "abc", 3, 3, none, {kDelete}, "abc", 3, 3, 0, true},
      {"BackSpaceInTheMiddle", "abc", 2, 2, none, {kBackSpace}, "ac", 1, 1, 1, true},
      {"DeleteInTheMiddle", "abc", 1, 1, none, {kDelete}, "ac", 1, 1, 1, true},
      {"BackSpaceDeletesTheSelection", "abcdef", 1, 4, none, {kBackSpace}, "aef", 1, 1, 1, true},
      {"DeleteDeletesTheSelection", "abcdef", 4, 1, none, {kDelete}, "aef", 1, 1, 1, true},
      {"LeftCollapsesToTheLowerEnd", "abcdef", 1, 4, none, {kLeft}, "abcdef", 1, 1, 0, true},
      {"RightCollapsesToTheUpperEnd", "abcdef", 1, 4, none, {kRight}, "abcdef", 4, 4, 0, true},
      {"LeftFromTheUpperEnd", "abcdef", 4, 1, none, {kLeft}, "abcdef", 1, 1, 0, true},
      {"LeftStopsAtTheStart", "ab", 1, 1, none, {kLeft, kLeft}, "ab", 0, 0, 0, true},
      {"RightStopsAtTheEnd", "ab", 1, 1, none, {kRight, kRight}, "ab", 2, 2, 0, true},
      {"HomeClearsTheSelection", "abc", 2, 0, none, {kHome}, "abc", 0, 0, 0, true},
      {"EndClearsTheSelection", "abc", 1, 0, none, {kEnd}, "abc", 3, 3, 0, true},
      {"ReadOnlyMovesTheCaret", "abc", 1, 1, read_only, {kRight, kHome, kEnd}, "abc", 3, 3, 0,
       true},
      {"ReadOnlyRefusesLetters", "abc", 3, 3, read_only, {typed("x")}, "abc", 3, 3, 0, false},
      {"ReadOnlyRefusesBackSpace", "abc", 3, 3, read_only, {kBackSpace}, "abc", 3, 3, 0, false},
      {"ControlTextIsNotConsumed", "abc", 1, 1, none, {{'x', "\x01x"}}, "abc", 1, 1, 0, false},
      {"NonAsciiTextIsNotConsumed", "abc", 1, 1, none, {{0xe9, "\xc3\xa9"}}, "abc", 1, 1, 0, false},
      {"NullTextIsNotConsumed", "abc", 1, 1, none, {{XK_F1, nullptr}}, "abc", 1, 1, 0, false},
      {"EveryEditCallsOnChange", "", 0, 0, none,
       {typed("a"), typed("bc"), kLeft, kBackSpace, kDelete, kDelete}, "a", 1, 1, 4, true},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    GtkEntry e = make_entry();
    // The text is assigned directly because set_text() would filter it and move the caret and
    // anchor away from where the case wants them.
    e.text = c.text;
    e.cursor = c.cursor;
    e.anchor = c.anchor;
    e.digits_only = c.filters.digits_only;
    e.case_mode = c.filters.case_mode;
    e.max_length = c.filters.max_length;
    e.editable = c.filters.editable;
    int changes = 0;
    e.on_change = [&] { ++changes; };
    bool last = false;
    // Only the return value of the last key is kept; the others show through the text and the
    // change count.
    for (const Key& k : c.keys) last = e.on_key(k.sym, k.text);
    EXPECT_EQ(e.text, c.want_text);
    EXPECT_EQ(e.cursor, c.want_cursor);
    EXPECT_EQ(e.anchor, c.want_anchor);
    EXPECT_EQ(changes, c.want_changes);
    EXPECT_EQ(last, c.want_last);
  }
}

TEST_F(EntryTest, ReturnAndKeypadEnterActivateEvenWhenReadOnly) {
  GtkEntry e = make_entry();
  int activations = 0, changes = 0;
  e.on_change = [&] { ++changes; };
  EXPECT_TRUE(e.on_key(kReturn.sym, kReturn.text));  // no callback set: still consumed
  e.on_activate = [&] { ++activations; };
  EXPECT_TRUE(e.on_key(kReturn.sym, kReturn.text));
  e.editable = false;
  EXPECT_TRUE(e.on_key(kKeypadEnter.sym, kKeypadEnter.text));
  // Two, not three: the first Return came before the callback was set.
  EXPECT_EQ(activations, 2);
  EXPECT_EQ(changes, 0);
  // The default text is untouched, so the "\r" that comes with Return was not inserted.
  EXPECT_EQ(e.text, "Sample text");
}

TEST_F(EntryTest, KeysNeedAFocusedEnabledEntry) {
  GtkEntry e = make_entry();
  e.focused = false;
  int calls = 0;
  e.on_activate = [&] { ++calls; };
  EXPECT_FALSE(e.on_key(kReturn.sym, kReturn.text));
  EXPECT_FALSE(e.on_key('a', "a"));
  e.focused = true;
  e.enabled = false;
  EXPECT_FALSE(e.on_key(kReturn.sym, kReturn.text));
  EXPECT_FALSE(e.on_key(kBackSpace.sym, kBackSpace.text));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(e.text, "Sample text");

  e.enabled = true;
  e.cursor_shown = false;
  EXPECT_FALSE(e.on_key(XK_F1, ""));  // refused, yet the caret shows again
  EXPECT_TRUE(e.cursor_shown);
}

// An owner that assigns `text` directly leaves the caret of the old text
// behind; editing must stay within the new content.
TEST_F(EntryTest, StalePositionsAreKeptWithinTheText) {
  GtkEntry e = make_entry();  // "Sample text", caret at 11
  e.text = "ab";
  // The caret at 11 is first brought back to 2, the end of "ab", so BackSpace removes the "b".
  EXPECT_TRUE(e.on_key(kBackSpace.sym, kBackSpace.text));
  EXPECT_EQ(e.text, "a");
  EXPECT_EQ(e.cursor, 1);

  e.text = "";
  // One position lies past the end and one before the start. Both become 0 in the empty text;
  // taken as they are, they would look like a selection from -3 to 7.
  e.cursor = 7;
  e.anchor = -3;
  EXPECT_TRUE(e.on_key(kDelete.sym, kDelete.text));
  EXPECT_TRUE(e.on_key('z', "z"));
  EXPECT_EQ(e.text, "z");
  EXPECT_EQ(e.cursor, 1);
  EXPECT_EQ(e.anchor, 1);
}

TEST_F(EntryTest, SetTextFiltersCutsAndPutsTheCaretAtTheEnd) {
  struct Case {
    Filters filters;
    const char* in;
    std::string want;
  };
  // Typed control bytes are skipped, but set_text() keeps them unless digits_only drops them. For
  // "x9y8z7" the filter leaves "987", and the limit of two then gives "98"; cutting first would
  // have left only "9".
  const std::vector<Case> cases = {
      {{}, "a\tb\x01", "a\tb\x01"},  // control bytes stay in the content
      {{true}, "a1b2 3", "123"},
      {{false, 1}, "top n", "TOP N"},
      {{false, 2}, "Top N", "top n"},
      {{false, 0, 3}, "abcdef", "abc"},
      {{true, 0, 2}, "x9y8z7", "98"},  // filtered first, then cut
      {{false, 0, -1}, "abcdef", "abcdef"},  // negative: unlimited
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    GtkEntry e = make_entry();
    e.digits_only = c.filters.digits_only;
    e.case_mode = c.filters.case_mode;
    e.max_length = c.filters.max_length;
    // The anchor and the scroll start at values that differ from the expected ones, so the checks
    // prove that set_text() resets them.
    e.anchor = 0;
    e.scroll = 40;
    int changes = 0;
    e.on_change = [&] { ++changes; };
    e.set_text(c.in);
    EXPECT_EQ(e.text, c.want);
    EXPECT_EQ(e.cursor, static_cast<int>(c.want.size()));
    EXPECT_EQ(e.anchor, e.cursor);
    EXPECT_EQ(e.scroll, 0);
    // set_text() does not report a change, so an owner can call it from on_change without setting
    // off another round.
    EXPECT_EQ(changes, 0);
  }
}

TEST_F(EntryTest, ClickPutsTheCaretAtTheNearestBoundary) {
  struct Case {
    int px, scroll, want;
  };
  // "abcdef" starts at x 18; boundary i lies at 18 + 8i - scroll.
  const std::vector<Case> cases = {
      {18, 0, 0},  {21, 0, 0},  {23, 0, 1},  {22, 0, 0},  // left half, right half, exact middle
      {26, 0, 1},  {30, 0, 1},  {38, 0, 2},  {54, 0, 4},  {11, 0, 0},
      {105, 0, 6},  // right of the text: the end
      {22, 16, 2},  {18, 16, 2},  {23, 16, 3},  // scrolled by two bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "px " << c.px << " scroll " << c.scroll);
    GtkEntry e = make_entry();
    e.text = "abcdef";
    e.scroll = c.scroll;
    // The offset into the text is px - 18 + scroll, and a tie goes to the left boundary. For px 22
    // with scroll 16 it is 20, exactly between boundaries 2 and 3, so 2 wins; px 23 gives 21 and
    // therefore 3.
    EXPECT_EQ(e.nearest_boundary(c.px), c.want);
    e.focused = false;
    // The press must find the same boundary as the direct call, with the scroll as it was when the
    // user saw the text.
    ASSERT_TRUE(e.on_button_press(c.px, 20, 1));
    EXPECT_EQ(e.cursor, c.want);
    EXPECT_EQ(e.anchor, c.want);
  }
}

TEST_F(EntryTest, PressRules) {
  GtkEntry e = make_entry();
  e.focused = false;
  e.cursor_shown = false;
  e.visible = false;
  // Each refused press breaks one rule while the others hold, and none of them may change focus,
  // drag or caret. That is why the state is checked only once, after the last.
  EXPECT_FALSE(e.on_button_press(50, 20, 1));
  e.visible = true;
  EXPECT_FALSE(e.on_button_press(9, 20, 1));  // left of the box
  EXPECT_FALSE(e.on_button_press(50, 43, 1));  // below it
  EXPECT_FALSE(e.on_button_press(50, 20, 3));
  e.enabled = false;
  EXPECT_FALSE(e.on_button_press(50, 20, 1));
  EXPECT_FALSE(e.focused || e.dragging || e.cursor_shown);
  EXPECT_EQ(e.cursor, 11);

  e.enabled = true;
  EXPECT_TRUE(e.on_button_press(110, 42, 1));  // x2, y2 are inside
  EXPECT_TRUE(e.focused && e.dragging && e.cursor_shown);
  // The text ends at 18 + 11 * 8 = 106 at the latest, so x 110 is past it and the caret goes to
  // the end.
  EXPECT_EQ(e.cursor, 11);
}

TEST_F(EntryTest, SelectOnClickSelectsEverything) {
  GtkEntry e = make_entry();
  e.select_on_click = true;
  ASSERT_TRUE(e.on_button_press(20, 20, 1));
  // Without the option this press would put both positions at 0, as x 20 is only two pixels into
  // the text. Instead the anchor goes to the start and the caret to the end.
  EXPECT_EQ(e.anchor, 0);
  EXPECT_EQ(e.cursor, 11);
}

TEST_F(EntryTest, DragGrowsTheSelectionFromThePress) {
  GtkEntry e = make_entry();
  e.text = "abcdef";
  EXPECT_FALSE(pv_entry_drag_motion(e, 50));  // no drag yet
  // The caret still has the place it had in the longer default text: motion without a drag does
  // not even correct it.
  EXPECT_EQ(e.cursor, 11);

  ASSERT_TRUE(e.on_button_press(26, 20, 1));  // boundary 1
  EXPECT_TRUE(pv_entry_drag_motion(e, 50));  // boundary 4
  EXPECT_EQ(e.anchor, 1);
  EXPECT_EQ(e.cursor, 4);
  // x 0 lies outside the box, yet the drag goes on and the caret stops at 0. The anchor stays at
  // 1, so the selection now runs backwards from it.
  EXPECT_TRUE(pv_entry_drag_motion(e, 0));  // back past the start
  EXPECT_EQ(e.cursor, 0);
  EXPECT_EQ(e.anchor, 1);

  // Releasing another button must not end the drag that the first one began.
  EXPECT_FALSE(pv_entry_drag_release(e, 3));
  EXPECT_TRUE(e.dragging);
  EXPECT_TRUE(pv_entry_drag_release(e, 1));
  EXPECT_FALSE(e.dragging);
  EXPECT_FALSE(pv_entry_drag_release(e, 1));
  EXPECT_FALSE(pv_entry_drag_motion(e, 50));
  EXPECT_EQ(e.cursor, 0);
}

// The caret's drawn x is x + inset + char_x(cursor) - scroll.
int caret_offset(const GtkEntry& e) { return e.text_x() - e.x + e.char_x(e.cursor) - e.scroll; }

TEST_F(EntryTest, ScrollKeepsTheCaretInsideTheInnerWidth) {
  for (bool rounded : {false, true}) {
    SCOPED_TRACE(rounded ? "rounded" : "flat");
    set_design(rounded);
    GtkEntry e = make_entry();
    const int inset = rounded ? 14 : 8;
    // The inset counts on both sides, which leaves 84 pixels when flat and 72 when rounded.
    const int inner = 100 - 2 * inset;
    e.set_text("");
    for (int i = 1; i <= 20; ++i) {
      e.on_key('m', "m");
      // The text scrolls by just as much as the caret would overrun. When flat, 10 bytes take 80
      // of the 84 pixels and need no scroll, 11 bytes need 4, and 20 bytes need 76.
      EXPECT_EQ(e.scroll, std::max(0, 8 * i - inner)) << i << " bytes";
      EXPECT_LE(caret_offset(e), inset + inner);
    }
    EXPECT_EQ(caret_offset(e), inset + inner);  // exactly at the right edge

    // Going left, the text follows once the caret reaches the left edge.
    const int scrolled = e.scroll;
    e.on_key(kLeft.sym, kLeft.text);
    // One step back keeps the caret in view, so the text must not move.
    EXPECT_EQ(e.scroll, scrolled);
    // The loop stops after the first step that takes the caret left of the visible part, and the
    // count of 20 bounds it. When flat, the scroll is 76 and the caret steps from 80 to 72, so the
    // scroll becomes 72 and the caret sits right on the inset.
    for (int i = 0; i < 20 && e.char_x(e.cursor) >= scrolled; ++i) e.on_key(kLeft.sym, kLeft.text);
    EXPECT_EQ(caret_offset(e), inset);
    EXPECT_LT(e.scroll, scrolled);

    e.on_key(kHome.sym, kHome.text);
    EXPECT_EQ(e.scroll, 0);
    e.on_key(kEnd.sym, kEnd.text);
    // End brings back the earlier scroll even though Home had reset it to 0.
    EXPECT_EQ(e.scroll, scrolled);
    e.set_text(std::string(20, 'm'));  // starts from 0, then shows the caret
    EXPECT_EQ(e.scroll, scrolled);
  }
}

TEST_F(EntryTest, AlignmentAppliesOnlyWhileTheTextFits) {
  struct Case {
    int align;
    const char* text;
    int want;  // text_x
  };
  // Inner width 84 from x 18; "ab" leaves 68 pixels free.
  const std::vector<Case> cases = {
      {0, "ab", 18},  {1, "ab", 52},  {2, "ab", 86},  {7, "ab", 86},  {-1, "ab", 18},
      {1, "abc", 48},  // 60 free, halved
      {1, "", 18},  {2, "", 18},  // the placeholder starts at the inset
      {2, "abcdefghijk", 18},  // 88 pixels: wider than the inner width
      {1, "abcdefghijklmnop", 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "align " << c.align << " \"" << c.text << "\"");
    GtkEntry e = make_entry();
    // 1 centres and 2 aligns right; 7 acts like 2 and -1 like 0. Centred, "ab" starts at 18 + 68 /
    // 2 = 52, and right-aligned at 18 + 68 = 86.
    e.align = c.align;
    e.set_text(c.text);
    EXPECT_EQ(e.text_x(), c.want);
  }
  GtkEntry e = make_entry();
  e.align = 2;
  e.set_text("ab");
  e.focused = false;
  // A click has to count from where the aligned text is drawn. Counted from x 18 instead, x 91
  // would lie far past the two bytes and give boundary 2.
  ASSERT_TRUE(e.on_button_press(86 + 5, 20, 1));  // right half of "a" as drawn
  EXPECT_EQ(e.cursor, 1);
}

// The real Top N entry, 595 by 32: its corner radius is 16 with the design.
TEST_F(EntryTest, HitTestAndInsetFollowTheRoundedDesign) {
  GtkEntry e(nullptr, 0, nullptr, nullptr, 145, 12, 740, 44);
  e.set_text("");
  set_design(true);
  EXPECT_FALSE(e.on_button_press(145, 12, 1));
  EXPECT_FALSE(e.on_button_press(740, 44, 1));
  // Three pixels in from both edges is still outside: the corner's centre is (161, 28), and 13
  // pixels away on each axis makes about 18.4, more than the radius of 16.
  EXPECT_FALSE(e.on_button_press(148, 15, 1));
  EXPECT_TRUE(e.on_button_press(145 + 16, 12, 1));  // the top edge past the corner
  EXPECT_EQ(e.text_x(), 145 + 14);

  // set_design(true) still holds here. The variable alone turns the rounding off, for the hit test
  // and the inset alike, without building a new entry.
  setenv("PEVRA_ROUNDED", "off", 1);
  EXPECT_TRUE(e.on_button_press(145, 12, 1));
  EXPECT_EQ(e.text_x(), 145 + 8);
  set_design(false);
  // With the design off the lower right corner itself counts as inside, and one pixel further
  // right does not.
  EXPECT_TRUE(e.on_button_press(740, 44, 1));
  EXPECT_FALSE(e.on_button_press(741, 44, 1));
}

// The entry and the theme use different colour types. Turning both into plain vectors lets them be
// compared and makes a failure print the numbers.
std::vector<int> channels(Srgb c) { return {c.r, c.g, c.b}; }
std::vector<int> channels(PvRgb c) { return {c.r, c.g, c.b}; }

TEST_F(EntryTest, ColoursComeFromTheThemeAtConstruction) {
  GtkEntry plain = make_entry();
  EXPECT_EQ(channels(plain.bg_rgb), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(channels(plain.disabled_rgb), (std::vector<int>{140, 140, 140}));
  EXPECT_EQ(channels(plain.cursor_rgb), (std::vector<int>{20, 20, 20}));

  const PvTheme* nord = pv_find_theme("nord");
  // This is an ASSERT because the checks below read through the pointer.
  ASSERT_NE(nord, nullptr);
  g_theme = nord;
  // The theme has to be set before the entry is built, as that is when the colours are taken. The
  // disabled background uses the same surface colour as the normal one.
  GtkEntry chosen = make_entry();
  EXPECT_EQ(channels(chosen.bg_rgb), channels(nord->surface));
  EXPECT_EQ(channels(chosen.disabled_bg_rgb), channels(nord->surface));
  EXPECT_EQ(channels(chosen.focus_rgb), channels(nord->accent));
  EXPECT_EQ(channels(chosen.selection_rgb), channels(nord->selection));
  EXPECT_EQ(channels(chosen.placeholder_rgb), channels(nord->muted));
  EXPECT_EQ(channels(chosen.cursor_rgb), channels(nord->fg));
}

}  // namespace
