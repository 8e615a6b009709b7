// The text view without a display (no font: 8 pixels per byte, rows of 16
// pixels): wrapping, the caret keys, scrolling, presses and editing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "design.h"
#include "design_switch.h"
#include "text_view.h"
#include "themes.h"

namespace {

// The design on, switched off by PEVRA_ROUNDED=off before the theme is
// applied, or off with the built-in tokens.
enum class Design { on, env_off, tokens_off };

// The variable has to be set before the theme is applied, because that call is where it takes
// effect here.
void use_design(Design d) {
  set_design(d == Design::on);
  if (d == Design::env_off) {
    setenv("PEVRA_ROUNDED", "off", 1);
    pv_apply_design(pv_find_theme("github-dark"));  // refused: the tokens stay off
  }
}

// At the window's report position; 720 x 360 unless asked otherwise.
GtkTextView view(std::string text, int width = 720, int height = 360) {
  // With the default size the box reaches from (20, 152) to (740, 512). The text is assigned
  // directly, not through set_text, so the tests also see the view without its length limit or
  // reset.
  GtkTextView v(nullptr, 0, nullptr, nullptr, 20, 152, 20 + width, 152 + height);
  v.text = std::move(text);
  return v;
}

// The lines built are offsets and lengths into the text. Cutting them out shows what belongs to a
// line: the space at a wrap does, the newline does not.
std::vector<std::string> lines_of(const GtkTextView& v) {
  std::vector<PvTextLine> lines;
  v.build_lines(lines);
  std::vector<std::string> out;
  for (const PvTextLine& l : lines) out.push_back(v.text.substr(l.start, l.length));
  return out;
}

using Lines = std::vector<std::string>;

// "line 0\nline 1\n...": n text lines that never wrap.
std::string numbered(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? "\nline " : "line ") + std::to_string(i);
  return s;
}

class TextViewTest : public ::testing::Test {
 protected:
  void SetUp() override { use_design(Design::on); }
  // Puts the built-in tokens back, so that a test which switched the design does not affect the
  // next.
  void TearDown() override { use_design(Design::tokens_off); }
};

TEST_F(TextViewTest, NewViewHoldsTheSampleParagraph) {
  GtkTextView fresh(nullptr, 0, nullptr, nullptr, 0, 0, 100, 100);
  EXPECT_EQ(fresh.class_name, "GtkTextView");
  EXPECT_EQ(fresh.text.size(), 210u);
  // The text is measured in a wider view, because at 100 pixels its lines would wrap.
  EXPECT_EQ(lines_of(view(fresh.text, 720, 360)).size(), 5u);  // five lines, none wrapped
  EXPECT_EQ(fresh.bg_rgb.g, 255);  // no theme
  EXPECT_EQ(fresh.focus_rgb.b, 200);
}

TEST_F(TextViewTest, GeometryFollowsTheDesign) {
  struct Case {
    Design design;
    int pad, rows;
  } cases[] = {
      {Design::on, 14, 20},  // (360 - 28) / 16
      {Design::env_off, 6, 21},  // (360 - 12) / 16
      {Design::tokens_off, 6, 21},
  };
  for (const Case& c : cases) {
    use_design(c.design);
    GtkTextView v = view("");
    EXPECT_EQ(v.pad_px(), c.pad);
    EXPECT_EQ(v.visible_rows(), c.rows);
    v.margin = 20;  // the margin is the minimum with the design on
    EXPECT_EQ(v.pad_px(), 20);
  }
  // The padding alone takes 28 of the 20 pixels, so the height left is negative.
  EXPECT_EQ(view("", 720, 20).visible_rows(), 1);  // never fewer than one row
}

// Wrapping keeps 4 pixels free besides the padding: 720 - 28 - 4 = 688. With the design on, 80 + 1
// + 5 = 86 bytes fill the line exactly and one more wraps; with it off, the same happens at 88.
TEST_F(TextViewTest, WrapsAtTheWidthLeftInsideTheMargins) {
  // 688 pixels (86 bytes) with the design on, 704 (88 bytes) off.
  const std::string word(80, 'x');
  struct Case {
    Design design;
    int tail;  // bytes after the word and its space
    bool wraps;
  } cases[] = {
      {Design::on, 5, false},          {Design::on, 6, true},
      {Design::env_off, 7, false},     {Design::env_off, 8, true},
      {Design::tokens_off, 7, false},  {Design::tokens_off, 8, true},
  };
  for (const Case& c : cases) {
    use_design(c.design);
    const std::string tail(c.tail, 'y');
    const Lines want = c.wraps ? Lines{word + " ", tail} : Lines{word + " " + tail};
    EXPECT_EQ(lines_of(view(word + " " + tail)), want) << c.tail;
  }
}

// Width 56 leaves 40 pixels, or 5 bytes, and 28 leaves room for one. At 72 there are 7 bytes: "ab
// cd e" fits, so the line goes back to the last space and "efgh" moves down whole. Without a space
// to go back to, the word is cut.
TEST_F(TextViewTest, BreaksLines) {
  use_design(Design::tokens_off);  // margin 6: a width of w leaves w - 16 pixels
  struct Case {
    const char* name;
    int width;
    bool wrap;
    std::string text;
    Lines want;
  } cases[] = {
      {"a long word is cut where it stops fitting", 56, true, "abcdefghijkl",
       {"abcde", "fghij", "kl"}},
      {"one byte per line when only one fits", 28, true, "abc", {"a", "b", "c"}},
      {"the space stays at the end of the upper line", 56, true, "abc def", {"abc ", "def"}},
      {"break at the last space that fits", 72, true, "ab cd efgh", {"ab cd ", "efgh"}},
      {"a wrap width of 10 is narrow: no wrapping", 26, true, "abc def", {"abc def"}},
      {"a wrap width of 11 wraps", 27, true, "ab", {"a", "b"}},
      {"wrap off", 56, false, "abc def ghi", {"abc def ghi"}},
      {"paragraphs, blank lines and a final newline", 720, true, "ab\n\ncd\n",
       {"ab", "", "cd", ""}},
      {"the same without wrapping", 720, false, "ab\n\ncd\n", {"ab", "", "cd", ""}},
      {"an empty text is one empty line", 720, true, "", {""}},
  };
  for (const Case& c : cases) {
    GtkTextView v = view(c.text, c.width);
    v.wrap = c.wrap;
    EXPECT_EQ(lines_of(v), c.want) << c.name;
  }
  use_design(Design::on);  // 40 - 28 - 4 = 8: narrow
  EXPECT_EQ(lines_of(view("abc def", 40)), Lines{"abc def"});
}

// One key press and the answer expected from on_key: true if the view took the key, false if the
// caller may use it elsewhere. typed is the text that comes with the key, null if there is none.
struct Key {
  KeySym sym;
  const char* typed;
  bool consumed;
};

// The state before the keys, the keys, and the state after the last of them. As an empty want_text
// means unchanged, a case cannot expect the text to become empty.
struct KeyCase {
  const char* name;
  std::string text;
  int cursor, top_line;
  std::vector<Key> keys;
  int want_cursor, want_top;
  std::string want_text;  // empty: unchanged
  int want_changes;
};

void run_keys(const KeyCase& c, bool editable) {
  GtkTextView v = view(c.text);
  v.editable = editable;
  // Without focus on_key would refuse the keys.
  v.focused = true;
  v.cursor = c.cursor;
  v.top_line = c.top_line;
  int changes = 0;
  v.on_change = [&] { ++changes; };
  for (size_t i = 0; i < c.keys.size(); ++i) {
    // Cleared before each key, so that each one has to show the caret again, even a key that is
    // refused.
    v.cursor_shown = false;
    EXPECT_EQ(v.on_key(c.keys[i].sym, c.keys[i].typed), c.keys[i].consumed)
        << c.name << ", key " << i;
    EXPECT_TRUE(v.cursor_shown) << c.name;
  }
  EXPECT_EQ(v.cursor, c.want_cursor) << c.name;
  EXPECT_EQ(v.top_line, c.want_top) << c.name;
  EXPECT_EQ(v.text, c.want_text.empty() ? c.text : c.want_text) << c.name;
  EXPECT_EQ(changes, c.want_changes) << c.name;
}

const Key kUp{XK_Up, nullptr, true}, kDown{XK_Down, nullptr, true};
const Key kPageUp{XK_Page_Up, nullptr, true}, kPageDown{XK_Page_Down, nullptr, true};

// The column comes from where the caret stands, not from where the movement began. In the first
// case 7 is column 7; Down stops at the end of "abc", 14, and Down again gives column 3, 18. Going
// up leads to 14 and then to 3, not back to 7, and the last Up has no line to go to.
TEST_F(TextViewTest, NavigationKeysWorkWithAndWithoutEditing) {
  const std::string three = "0123456789\nabc\nABCDEFG";  // lines start at 0, 11, 15
  const std::string thirty = numbered(30);  // 20 rows shown: the last top line is 10
  const KeyCase cases[] = {
      {"Up and Down keep the column, stopping at a shorter line's end", three, 7, 0,
       {kDown, kDown, kUp, kUp, kUp}, 3, 0, "", 0},
      {"Down on the last line does nothing", three, 20, 0, {kDown}, 20, 0, "", 0},
      {"nor does it scroll to the caret", numbered(30), 222, 0, {kDown}, 222, 0, "", 0},
      {"Up onto a longer line", three, 13, 0, {kUp}, 2, 0, "", 0},
      {"through a blank line", "ab\n\ncd", 1, 0, {kDown, kDown}, 4, 0, "", 0},
      {"Left and Right stop at the ends", "ab", 0, 0,
       {{XK_Left, nullptr, true}, {XK_Right, nullptr, true}, {XK_Right, nullptr, true},
        {XK_Right, nullptr, true}},
       2, 0, "", 0},
      {"Home and End act on text lines", three, 13, 0,
       {{XK_Home, nullptr, true}}, 11, 0, "", 0},
      {"End stops at the newline", three, 12, 0, {{XK_End, nullptr, true}}, 14, 0, "", 0},
      {"End on the last line", three, 15, 0, {{XK_End, nullptr, true}}, 22, 0, "", 0},
      {"Page Down stops at lines - rows, Page Up at 0", thirty, 0, 0,
       {kPageDown, kPageDown, kPageUp, kPageUp}, 0, 0, "", 0},
      {"Page Down to the end", thirty, 0, 0, {kPageDown, kPageDown}, 0, 10, "", 0},
      {"Page Down in a short text", three, 0, 0, {kPageDown}, 0, 0, "", 0},
      {"a caret move scrolls back to the caret", thirty, 0, 0,
       {kPageDown, {XK_Right, nullptr, true}}, 1, 0, "", 0},
      {"Down past the last row scrolls by one", thirty, 0, 0,
       std::vector<Key>(20, kDown), 150, 1, "", 0},  // the start of "line 20"
      {"Up above the top line scrolls to it", thirty, 153, 17,
       std::vector<Key>(6, kUp), 105, 14, "", 0},  // column 3 of "line 14"
  };
  // Moving does not depend on editable, so both rounds expect the same results.
  for (bool editable : {true, false})
    for (const KeyCase& c : cases) run_keys(c, editable);
}

TEST_F(TextViewTest, EditingKeys) {
  const KeyCase cases[] = {
      {"typing inserts at the caret", "ad", 1, 0, {{XK_b, "bc", true}}, 3, 0, "abcd", 1},
      {"unprintable bytes after the first are skipped", "", 0, 0, {{XK_a, "a\tb", true}}, 2, 0,
       "ab", 1},
      {"a key whose text starts unprintable is refused", "ab", 1, 0,
       {{XK_Escape, "\x1b", false}, {XK_F1, nullptr, false}}, 1, 0, "", 0},
      {"Return and keypad Enter insert newlines", "ab", 1, 0,
       {{XK_Return, "\r", true}, {XK_KP_Enter, "\r", true}}, 3, 0, "a\n\nb", 2},
      {"Tab inserts a tab", "ab", 2, 0, {{XK_Tab, "\t", true}}, 3, 0, "ab\t", 1},
      {"BackSpace deletes before the caret", "abc", 2, 0, {{XK_BackSpace, nullptr, true}}, 1, 0,
       "ac", 1},
      {"BackSpace at the start changes nothing", "abc", 0, 0, {{XK_BackSpace, nullptr, true}}, 0,
       0, "", 0},
      {"Delete deletes at the caret", "abc", 1, 0, {{XK_Delete, nullptr, true}}, 1, 0, "ac", 1},
      {"Delete at the end changes nothing", "abc", 3, 0, {{XK_Delete, nullptr, true}}, 3, 0, "",
       0},
      {"a newline at the end scrolls to its new line", numbered(20), 149, 0,
       {{XK_Return, "\r", true}}, 150, 1, numbered(20) + "\n", 1},
  };
  for (const KeyCase& c : cases) run_keys(c, true);
}

// The refused keys leave caret and text alone; End still moves the caret from 1 to 3, which shows
// that the view goes on taking keys.
TEST_F(TextViewTest, ReadOnlyViewRefusesEveryEdit) {
  const KeyCase c{"read-only", "abc", 1, 0,
                  {{XK_x, "x", false},
                   {XK_Return, "\r", false},
                   {XK_Tab, "\t", false},
                   {XK_BackSpace, nullptr, false},
                   {XK_Delete, nullptr, false},
                   {XK_End, nullptr, true}},
                  3, 0, "", 0};
  run_keys(c, false);
}

TEST_F(TextViewTest, KeysNeedAFocusedEnabledView) {
  GtkTextView v = view("abc");
  // A new view has no focus.
  EXPECT_FALSE(v.on_key(XK_Right, nullptr));
  v.focused = true;
  v.enabled = false;
  EXPECT_FALSE(v.on_key(XK_Right, nullptr));
  EXPECT_EQ(v.cursor, 0);
}

// Returning false lets the caller use the key, for example to move the focus. A full view differs:
// it takes Tab and Return without inserting them.
TEST_F(TextViewTest, RefusedTabsAndNewlinesAreOfferedOn) {
  GtkTextView v = view("ab");
  v.focused = true;
  v.accept_tab = false;
  v.accept_newline = false;
  EXPECT_FALSE(v.on_key(XK_Tab, "\t"));
  EXPECT_FALSE(v.on_key(XK_Return, "\r"));
  EXPECT_EQ(v.text, "ab");
}

TEST_F(TextViewTest, MaxLengthBoundsTypingAndReplacement) {
  GtkTextView v = view("");
  int changes = 0;
  v.on_change = [&] { ++changes; };
  v.max_length = 5;
  // Replacement by the program is cut to the limit as well, but does not call on_change.
  v.set_text("abcdefgh");
  EXPECT_EQ(v.text, "abcde");
  EXPECT_EQ(changes, 0);

  v.set_text("abc");
  v.focused = true;
  v.cursor = 3;
  // Two of the three bytes fit. The rest is dropped without refusing the key, and the change is
  // reported once.
  EXPECT_TRUE(v.on_key(XK_x, "xyz"));
  EXPECT_EQ(v.text, "abcxy");
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(v.on_key(XK_Return, "\r"));  // full: taken, no change, no callback
  EXPECT_TRUE(v.on_key(XK_Tab, "\t"));
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(v.on_key(XK_q, "q"));  // full, but typing reports an edit anyway
  EXPECT_EQ(v.text, "abcxy");
  EXPECT_EQ(changes, 2);
}

TEST_F(TextViewTest, ReplacementResetsCaretAndScroll) {
  GtkTextView v = view(numbered(40));
  int changes = 0;
  v.on_change = [&] { ++changes; };
  // Both values would lie far beyond the new text of three bytes on one line.
  v.cursor = 100;
  v.top_line = 15;
  v.set_text("new");
  EXPECT_EQ(v.text, "new");
  EXPECT_EQ(v.cursor, 0);
  EXPECT_EQ(v.top_line, 0);
  EXPECT_EQ(changes, 0);
}

TEST_F(TextViewTest, CaretBeyondADirectlyAssignedTextIsBroughtBack) {
  GtkTextView v = view("abcdef");
  v.focused = true;
  v.cursor = 6;
  v.text = "ab";  // without set_text: the caret is past the end
  // The caret is first brought from 6 to the end, 2, and the key then deletes the b before it.
  EXPECT_TRUE(v.on_key(XK_BackSpace, nullptr));
  EXPECT_EQ(v.text, "a");
  EXPECT_EQ(v.cursor, 1);
}

// Design on: the text starts 14 pixels in, at x 34 and y 166; rows are 16.
TEST_F(TextViewTest, PressPutsTheCaretAtTheNearestBoundary) {
  const std::string three = "0123456789\nabc\nABCDEFG";
  struct Case {
    const char* name;
    int top_line;
    int px, py;
    int want;
  } cases[] = {
      {"row 1, byte 3", 0, 34 + 24, 166 + 16 + 5, 14},
      {"right half of a byte goes after it", 0, 34 + 5, 166, 1},
      {"a tie goes to the left boundary", 0, 34 + 4, 166, 0},
      {"left of the text", 0, 24, 170, 0},
      {"right of a line: its end", 0, 600, 166 + 16, 14},
      {"below the last line: the last line", 0, 60, 400, 18},
      {"top margin: the first shown line", 1, 34 + 8, 152 + 3, 12},
  };
  for (const Case& c : cases) {
    GtkTextView v = view(three);
    v.top_line = c.top_line;
    // Cleared so that the press itself has to show the caret.
    v.cursor_shown = false;
    EXPECT_TRUE(v.on_button_press(c.px, c.py, 1)) << c.name;
    EXPECT_EQ(v.cursor, c.want) << c.name;
    EXPECT_TRUE(v.focused && v.cursor_shown) << c.name;
    EXPECT_EQ(v.top_line, c.top_line) << c.name;  // a press never scrolls
  }
}

TEST_F(TextViewTest, PressInTheMarginsStaysOnTheRowsShown) {
  // 20 whole rows end at y 166 + 320 = 486; the box goes on to 512.
  GtkTextView v = view(numbered(40));
  v.top_line = 3;
  ASSERT_TRUE(v.on_button_press(34, 500, 1));
  EXPECT_EQ(v.cursor, v.text.find("line 22"));  // row 19, not the hidden row 20
  EXPECT_EQ(v.top_line, 3);

  // A margin wider than a row: a press near the top edge is on the first row.
  use_design(Design::tokens_off);
  v.margin = 40;
  ASSERT_TRUE(v.on_button_press(60, 153, 1));
  EXPECT_EQ(v.cursor, v.text.find("line 3"));
}

// A refused press must leave focus and caret alone. The corner case depends on the design being
// on: (20, 152) lies within the box but outside its rounded outline.
TEST_F(TextViewTest, PressIsRefusedOutsideOrWhenDisabledOrHidden) {
  struct Case {
    const char* name;
    int px, py, button;
    bool enabled, visible;
  } cases[] = {
      {"third button", 100, 200, 3, true, true},
      {"outside", 10, 200, 1, true, true},
      {"rounded-off corner", 20, 152, 1, true, true},
      {"disabled", 100, 200, 1, false, true},
      {"hidden", 100, 200, 1, true, false},
  };
  for (const Case& c : cases) {
    GtkTextView v = view("abc");
    // A press at (100, 200) that was accepted would put the caret at the end, 3, so 2 shows that
    // nothing moved.
    v.cursor = 2;
    v.enabled = c.enabled;
    v.visible = c.visible;
    EXPECT_FALSE(v.on_button_press(c.px, c.py, c.button)) << c.name;
    EXPECT_FALSE(v.focused) << c.name;
    EXPECT_EQ(v.cursor, 2) << c.name;
  }
}

// A press has to be measured from where the aligned line begins. Measured from the left padding
// instead, the first press would be far right of the text and give 3, not 1. The second starts
// from caret 1, so reaching 0 is a real move.
TEST_F(TextViewTest, AlignedLinesAreMeasuredFromTheirOrigin) {
  // 720 - 28 = 692 free pixels less 3 bytes: 668 more to the right, 334 centred.
  for (int align : {1, 2}) {
    GtkTextView v = view("abc");
    v.align = align;
    // The 4 pixels kept free for wrapping do not count here: the free width is 692, less 24 for
    // the text.
    const int origin = 34 + (align == 1 ? 334 : 668);
    ASSERT_TRUE(v.on_button_press(origin + 8, 170, 1));
    EXPECT_EQ(v.cursor, 1) << align;
    ASSERT_TRUE(v.on_button_press(origin - 20, 170, 1));
    EXPECT_EQ(v.cursor, 0) << align;
  }
}

}  // namespace
