// The check box without a display: the window-side press, release and key
// rules, toggling, set_active and the order of the callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_button.h"
#include "design_switch.h"
#include "themes.h"

namespace {

// The window's trend box, 195 x 34; inside is (600, 99), outside (760, 99).
GtkCheckButton trend_box() {
  // The four numbers are the left, top, right and bottom edges, not a position and a size: 740 -
  // 545 = 195 and 116 - 82 = 34.
  return GtkCheckButton(nullptr, 0, nullptr, nullptr, 545, 82, 740, 116, "Trend (growth)");
}

// Records both callbacks in the order they come.
struct Calls {
  // The lambdas keep the address of this object, so a Calls must stay where it was built for as
  // long as the box may call back.
  explicit Calls(GtkCheckButton& c) {
    c.on_toggled = [this](bool state) { log.push_back(state ? "toggled on" : "toggled off"); };
    c.on_click = [this] { log.push_back("click"); };
  }
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

class CheckButtonTest : public ::testing::Test {
 protected:
  // The design is state shared by the whole process. It is on here because the corner case below
  // needs rounding, and it goes off again afterwards so that later tests do not inherit it.
  void SetUp() override { set_design(true); }
  void TearDown() override { set_design(false); }
};

TEST_F(CheckButtonTest, NewBoxIsCheckedWithTheThemesSurface) {
  GtkCheckButton plain(nullptr, 0, nullptr, nullptr, 0, 0, 100, 20);
  EXPECT_EQ(plain.class_name, "GtkCheckButton");
  EXPECT_EQ(plain.text, "Check me");
  EXPECT_TRUE(plain.active);
  EXPECT_FALSE(plain.inconsistent);
  EXPECT_EQ(plain.box_rgb.r, 255);
  EXPECT_EQ(plain.box_rgb.b, 255);

  // The theme is swapped only around the constructor. Since it is put back before the checks, they
  // pass only if the box took its colour while it was being built.
  const PvTheme* saved = g_theme;
  g_theme = pv_find_theme("nord");
  GtkCheckButton themed(nullptr, 0, nullptr, nullptr, 0, 0, 100, 20);
  g_theme = saved;
  EXPECT_EQ(themed.box_rgb.r, pv_find_theme("nord")->surface.r);
  EXPECT_EQ(themed.box_rgb.g, pv_find_theme("nord")->surface.g);
  EXPECT_EQ(themed.box_rgb.b, pv_find_theme("nord")->surface.b);
}

// A press must pass every condition at once: each refused row breaks just one of them. (700, 116)
// lies on the bottom edge, 40 pixels short of the right one, so the rounding does not reach it.
TEST_F(CheckButtonTest, PressIsTakenOnlyInsideVisibleEnabledWithTheFirstButton) {
  struct Case {
    const char* name;
    int px, py, button;
    bool enabled, visible;
    bool taken;
  } cases[] = {
      {"inside", 600, 99, 1, true, true, true},
      {"right and bottom edges are inside", 700, 116, 1, true, true, true},
      {"outside", 760, 99, 1, true, true, false},
      {"rounded-off corner", 545, 82, 1, true, true, false},
      {"third button", 600, 99, 3, true, true, false},
      {"disabled", 600, 99, 1, false, true, false},
      {"invisible", 600, 99, 1, true, false, false},
  };
  for (const Case& c : cases) {
    // A new box for each row, since a taken press leaves pressed and focused set and would hide a
    // refused one in the next row.
    GtkCheckButton box = trend_box();
    Calls calls(box);
    box.enabled = c.enabled;
    box.visible = c.visible;
    EXPECT_EQ(pv_check_press(box, c.px, c.py, c.button), c.taken) << c.name;
    EXPECT_EQ(box.pressed, c.taken) << c.name;
    EXPECT_EQ(box.focused, c.taken) << c.name;
    EXPECT_TRUE(box.active) << c.name;  // a press alone never toggles
    EXPECT_TRUE(calls.log.empty()) << c.name;
  }

  set_design(false);  // the full rectangle counts
  // The same point is refused in the table above, so the rounding alone accounts for the
  // difference.
  GtkCheckButton box = trend_box();
  EXPECT_TRUE(pv_check_press(box, 545, 82, 1));
}

TEST_F(CheckButtonTest, ReleaseInsideTogglesOutsideCancels) {
  GtkCheckButton box = trend_box();
  Calls calls(box);
  // Without a press before it, a release has nothing to end, even when it falls inside the box.
  EXPECT_EQ(pv_check_release(box, 600, 99, 1), PvCheckRelease::not_pressed);

  ASSERT_TRUE(pv_check_press(box, 600, 99, 1));
  EXPECT_EQ(pv_check_release(box, 760, 99, 1), PvCheckRelease::redraw);  // moved out
  EXPECT_FALSE(box.pressed);
  EXPECT_TRUE(box.active);
  EXPECT_TRUE(calls.log.empty());
  // The release outside already ended the press, so coming back and releasing inside must not
  // toggle.
  EXPECT_EQ(pv_check_release(box, 600, 99, 1), PvCheckRelease::not_pressed);

  ASSERT_TRUE(pv_check_press(box, 600, 99, 1));
  // The wrong button leaves the press pending. The first button can still finish it, as the next
  // release shows.
  EXPECT_EQ(pv_check_release(box, 600, 99, 3), PvCheckRelease::dropped);
  EXPECT_TRUE(box.pressed);
  EXPECT_TRUE(box.active);
  EXPECT_EQ(pv_check_release(box, 600, 99, 1), PvCheckRelease::redraw);
  EXPECT_FALSE(box.pressed);
  EXPECT_FALSE(box.active);
  // The state is already new when the callbacks run: on_toggled reports it first, then on_click
  // follows.
  EXPECT_EQ(calls.log, (Log{"toggled off", "click"}));

  // Hidden while pressed: the press ends without a toggle.
  ASSERT_TRUE(pv_check_press(box, 600, 99, 1));
  box.visible = false;
  EXPECT_EQ(pv_check_release(box, 600, 99, 1), PvCheckRelease::redraw);
  EXPECT_FALSE(box.pressed);
  EXPECT_FALSE(box.active);
  // Still the two entries of the completed press above; the hidden box added none.
  EXPECT_EQ(calls.log.size(), 2u);
}

TEST_F(CheckButtonTest, ToggleLeavesTheMixedStateForTheOppositeOfActive) {
  for (bool active : {true, false}) {
    GtkCheckButton box = trend_box();
    Calls calls(box);
    // The fields are written directly because that runs no callback, so the log holds only what
    // toggle() reports. A mixed box with active true ends up unchecked, not checked.
    box.active = active;
    box.inconsistent = true;
    box.toggle();
    EXPECT_EQ(box.active, !active);
    EXPECT_FALSE(box.inconsistent);
    EXPECT_EQ(calls.log, (Log{active ? "toggled off" : "toggled on", "click"}));
  }
}

// Keys go by focus and the enabled flag and, unlike a press, do not look at visible.
TEST_F(CheckButtonTest, ReturnAndSpaceToggleOnlyAFocusedEnabledBox) {
  struct Case {
    const char* name;
    bool focused, enabled, visible;
    KeySym key;
    bool taken;
  } cases[] = {
      {"not focused", false, true, true, XK_Return, false},
      {"Return", true, true, true, XK_Return, true},
      {"space", true, true, true, XK_space, true},
      {"another key", true, true, true, XK_a, false},
      {"keypad Enter is not Return here", true, true, true, XK_KP_Enter, false},
      {"disabled", true, false, true, XK_Return, false},
      {"invisible but focused", true, true, false, XK_Return, true},
  };
  for (const Case& c : cases) {
    GtkCheckButton box = trend_box();
    Calls calls(box);
    box.focused = c.focused;
    box.enabled = c.enabled;
    box.visible = c.visible;
    EXPECT_EQ(pv_check_key(box, c.key), c.taken) << c.name;
    // The box starts checked, so a taken key leaves it unchecked and a refused key leaves it
    // checked.
    EXPECT_EQ(box.active, !c.taken) << c.name;
    EXPECT_EQ(calls.log, c.taken ? (Log{"toggled off", "click"}) : Log{}) << c.name;
  }
}

TEST_F(CheckButtonTest, SetActiveCallsOnlyOnToggledAndOnlyOnAChange) {
  GtkCheckButton box = trend_box();
  Calls calls(box);
  box.inconsistent = true;
  box.set_active(true);  // already active: nothing, the mixed state stays
  EXPECT_TRUE(calls.log.empty());
  EXPECT_TRUE(box.inconsistent);

  box.set_active(false);
  EXPECT_FALSE(box.active);
  EXPECT_FALSE(box.inconsistent);
  // No "click" here: that entry belongs to toggle(), which stands for the user's action.
  EXPECT_EQ(calls.log, (Log{"toggled off"}));
  box.set_active(false);
  EXPECT_EQ(calls.log.size(), 1u);
}

}  // namespace
