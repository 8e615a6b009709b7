// Buttons and labels without a display: hit tests, the click and key rules,
// activation, and how labels break their text into lines.
#include <gtest/gtest.h>

#include <cstdlib>

#include "button.h"
#include "design_switch.h"
#include "label.h"
#include "themes.h"

namespace {

GtkButton button_160x34() { return GtkButton(nullptr, 0, nullptr, nullptr, 20, 82, 180, 116, "Scan processes"); }

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override { set_design(false); }
  void TearDown() override { set_design(false); }
};

TEST_F(ButtonTest, CornerPixelIsOutsideOnlyWithTheRoundedDesign) {
  GtkButton b = button_160x34();
  set_design(true);  // radius nearest(16 x 0.5) = 8
  EXPECT_FALSE(b.on_button_press(20, 82, 1));
  EXPECT_FALSE(b.on_button_press(180, 116, 1));
  EXPECT_TRUE(b.on_button_press(100, 82, 1));  // the middle of the top edge
  b.pressed = false;
  setenv("PEVRA_ROUNDED", "off", 1);
  EXPECT_TRUE(b.on_button_press(20, 82, 1));
  b.pressed = false;
  set_design(false);
  EXPECT_TRUE(b.on_button_press(180, 116, 1));  // x2 and y2 are inside
  EXPECT_FALSE(b.on_button_press(181, 116, 1));
}

TEST_F(ButtonTest, ClickActivatesOnlyWhenReleasedInside) {
  GtkButton b = button_160x34();
  int clicks = 0;
  b.on_click = [&] { ++clicks; };
  b.action = 7;

  EXPECT_TRUE(b.on_button_press(50, 90, 1));
  EXPECT_TRUE(b.focused && b.pressed);
  EXPECT_TRUE(b.on_button_release(400, 90, 1));  // moved out: cancelled, still consumed
  EXPECT_FALSE(b.pressed);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(b.action_pending);

  EXPECT_TRUE(b.on_button_press(50, 90, 1));
  EXPECT_FALSE(b.on_button_release(50, 90, 3));  // another button leaves it pressed
  EXPECT_TRUE(b.pressed);
  EXPECT_TRUE(b.on_button_release(50, 90, 1));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(b.action_pending);
  EXPECT_EQ(b.pending_action, 7);

  EXPECT_FALSE(b.on_button_release(50, 90, 1));  // not pressed any more
  EXPECT_FALSE(b.on_button_press(50, 90, 2));
  EXPECT_FALSE(b.pressed);
}

TEST_F(ButtonTest, KeysActivateOnlyAfterFocus) {
  GtkButton b = button_160x34();
  int clicks = 0;
  b.on_click = [&] { ++clicks; };
  EXPECT_FALSE(b.on_key(XK_Return, "\r"));
  b.on_button_press(50, 90, 1);
  b.on_button_release(400, 90, 1);
  EXPECT_TRUE(b.on_key(XK_Return, "\r"));
  EXPECT_TRUE(b.on_key(XK_space, " "));
  EXPECT_FALSE(b.on_key(XK_a, "a"));
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(b.action_pending);  // action 0 posts nothing
  EXPECT_TRUE(b.focused);  // focus stays
}

TEST_F(ButtonTest, DisabledOrInvisibleButtonsTakeNoPress) {
  GtkButton b = button_160x34();
  b.enabled = false;
  EXPECT_FALSE(b.on_button_press(50, 90, 1));
  EXPECT_FALSE(b.pressed);
  b.enabled = true;
  b.visible = false;
  EXPECT_FALSE(b.on_button_press(50, 90, 1));
  b.visible = true;
  b.on_button_press(50, 90, 1);
  b.enabled = false;
  EXPECT_FALSE(b.on_key(XK_Return, "\r"));
}

TEST(LabelWrap, MnemonicMarks) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {{"&Scan", "Scan"}, {"a&&b", "a&b"}, {"end&", "end"}, {"&&&&&", "&&"}, {"&&&x", "&x"}, {"", ""}};
  for (const Case& c : cases) {
    GtkLabel l(nullptr, 0, nullptr, nullptr, 0, 0, 100, 22, c.text);
    EXPECT_EQ(l.wrap_lines(SStyle{}), std::vector<std::string>{c.shown}) << c.text;
    l.mnemonic = false;
    EXPECT_EQ(l.wrap_lines(SStyle{}), std::vector<std::string>{c.text}) << c.text;
  }
}

// Without a font every byte is 8 pixels and the inset is 2, so a label 84
// wide has room for 80 pixels: ten bytes.
TEST(LabelWrap, BreaksAtSingleSpaces) {
  set_design(false);
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"aaaa bbbb cccc", {"aaaa bbbb", "cccc"}},
      {"aaaaaaaaaaaaaaaa", {"aaaaaaaaaaaaaaaa"}},  // no spaces: one line however wide
      {"aaaa  bbbbb", {"aaaa ", "bbbbb"}},  // adjacent spaces: an empty word
      {"aaaa  bbbb", {"aaaa  bbbb"}},  // exactly 80 pixels still fit
      {"aaaaaaaa  bb", {"aaaaaaaa ", "bb"}},
      {" aaaa", {"aaaa"}},  // the empty first word is replaced, not joined
      {"aaaa ", {"aaaa "}},
      {"aaaaaaaaa b", {"aaaaaaaaa", "b"}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    GtkLabel l(nullptr, 0, nullptr, nullptr, 0, 0, 84, 22, c.text);
    l.wrap = true;
    EXPECT_EQ(l.wrap_lines(SStyle{}), c.lines) << '"' << c.text << '"';
  }
}

TEST(LabelColours, FollowTheThemes) {
  g_theme = nullptr;
  GtkLabel plain(nullptr, 0, nullptr, nullptr, 0, 0, 10, 10, "");
  EXPECT_EQ(plain.disabled_rgb.r, 140);
  EXPECT_EQ(plain.selection_rgb.g, 190);
  g_theme = pv_find_theme("nord");
  GtkLabel themed(nullptr, 0, nullptr, nullptr, 0, 0, 10, 10, "");
  EXPECT_EQ(themed.disabled_rgb.r, 0xd8);  // muted
  EXPECT_EQ(themed.selection_rgb.b, 0x52);  // surface
  g_theme = nullptr;
}

}  // namespace
