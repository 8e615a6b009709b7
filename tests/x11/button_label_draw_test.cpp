// What a user sees of buttons and labels, read back from a real X server.
// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "button.h"
#include "design_switch.h"
#include "label.h"
#include "x_test.h"

namespace {

const unsigned long kBg = 0x202020;  // window
const unsigned long kFace = 0x404850;  // style background
const unsigned long kBorder = 0x90A0B0;
const unsigned long kText = 0xF0F0F0;

class WidgetDrawTest : public XTest {
 protected:
  void SetUp() override {
    set_design(false);  // flat drawing: exact colours
    win = map_window(400, 200, kBg);
    styles = std::make_unique<SStyle_Manager>(dpy(), win, screen(), PVXDefaultGC(dpy(), screen()));
    styles->add_style_ex("default", srgb(kFace), srgb(0x101010), srgb(kBorder), srgb(kText), 6,
                         1, kFixedFont);
    ASSERT_EQ(styles->styles.size(), 1u);
  }

  template <class W>
  W make(int x, int y, int x2, int y2, const char* text) {
    return W(dpy(), win, PVXDefaultGC(dpy(), screen()), styles.get(), x, y, x2, y2, text);
  }

  // Columns (relative to the image) holding at least one pixel of `color`.
  std::vector<int> columns_of(int x, int y, int w, int h, unsigned long color) {
    XSync(dpy(), False);
    const std::vector<uint32_t> area = pixels(win, x, y, w, h);
    EXPECT_EQ(area.size(), static_cast<size_t>(w) * static_cast<size_t>(h)) << "no image";
    std::vector<int> cols;
    if (area.empty()) return cols;
    for (int i = 0; i < w; ++i)
      for (int j = 0; j < h; ++j)
        if (area[static_cast<size_t>(j) * w + i] == color) {
          cols.push_back(i);
          break;
        }
    return cols;
  }

  Window win = 0;
  std::unique_ptr<SStyle_Manager> styles;
};

TEST_F(WidgetDrawTest, ButtonCaptionStaysInsideTheInsets) {
  for (const char* caption : {"Scan processes", "A caption far too long for this button"}) {
    GtkButton b = make<GtkButton>(20, 82, 180, 116, caption);
    b.draw(b.window);
    std::vector<int> cols = columns_of(20, 82, 161, 35, kText);
    ASSERT_FALSE(cols.empty()) << caption;
    EXPECT_GE(cols.front(), 2) << caption;  // the flat inset is 2
    EXPECT_LE(cols.back(), 160 - 2) << caption;
    EXPECT_EQ(pixel_at(win, 20 + 80, 82 + 1), kFace);  // body behind it
  }
  // The long caption ends in "...": three dots on the baseline, one column each.
  std::vector<int> tail = columns_of(20 + 130, 82 + 10, 30, 16, kText);
  ASSERT_GE(tail.size(), 3u);
}

// With the rounded design the inset grows to 14 pixels and the body is a card.
TEST_F(WidgetDrawTest, RoundedButtonKeepsItsCaptionFromTheCorners) {
  set_design(true);
  GtkButton b = make<GtkButton>(20, 82, 180, 116, "A caption far too long for this button");
  b.draw(b.window);
  std::vector<int> cols = columns_of(20, 82, 161, 35, kText);
  set_design(false);
  ASSERT_FALSE(cols.empty());
  EXPECT_GE(cols.front(), 14);
  EXPECT_LE(cols.back(), 160 - 14);
}

TEST_F(WidgetDrawTest, FocusRingOnlyWhenFocused) {
  GtkButton b = make<GtkButton>(20, 82, 180, 116, "");
  b.draw(b.window);
  EXPECT_EQ(pixel_at(win, 23, 99), kFace);
  b.focused = true;
  b.draw(b.window);
  EXPECT_EQ(pixel_at(win, 23, 99), kBorder);
  EXPECT_EQ(pixel_at(win, 177, 99), kBorder);
  EXPECT_EQ(pixel_at(win, 100, 85), kBorder);
}

TEST_F(WidgetDrawTest, DisabledCaptionIsGrey) {
  GtkButton b = make<GtkButton>(20, 82, 180, 116, "Run selftest");
  b.enabled = false;
  b.draw(b.window);
  EXPECT_TRUE(columns_of(20, 82, 161, 35, kText).empty());
  EXPECT_FALSE(columns_of(20, 82, 161, 35, 0x8C8C8C).empty());
}

TEST_F(WidgetDrawTest, PressedButtonUsesTheActiveColour) {
  GtkButton b = make<GtkButton>(20, 82, 180, 116, "");
  b.pressed = true;
  b.draw(b.window);
  EXPECT_EQ(pixel_at(win, 100, 90), 0x101010u);
}

TEST_F(WidgetDrawTest, LabelDrawsLinesThatFitAndItsSelection) {
  GtkLabel l = make<GtkLabel>(20, 10, 380, 32, "Top N:");
  l.selectable = true;
  l.sel_start = 0;
  l.sel_end = 3;
  l.selection_rgb = {0x30, 0x60, 0x90};
  l.draw(l.window);
  std::vector<int> text = columns_of(20, 10, 361, 23, kText);
  std::vector<int> selection = columns_of(20, 10, 361, 23, 0x306090);
  ASSERT_FALSE(text.empty());
  ASSERT_FALSE(selection.empty());
  EXPECT_EQ(selection.front(), 2);  // starts at the inset, behind "Top"
  EXPECT_LT(selection.back(), text.back());  // the highlight covers three of six bytes

  // Two lines do not fit a 22-pixel label with a 13-pixel font: only the
  // first is drawn, nothing below the label.
  GtkLabel two = make<GtkLabel>(20, 100, 100, 122, "first second");
  two.wrap = true;
  two.yalign = 0.0;
  two.draw(two.window);
  EXPECT_FALSE(columns_of(20, 100, 81, 22, kText).empty());
  EXPECT_TRUE(columns_of(20, 123, 81, 40, kText).empty());
}

TEST_F(WidgetDrawTest, LabelAlignment) {
  GtkLabel left = make<GtkLabel>(0, 40, 400, 62, "x");
  left.draw(left.window);
  GtkLabel right = make<GtkLabel>(0, 70, 400, 92, "x");
  right.xalign = 1.0;
  right.draw(right.window);
  std::vector<int> l = columns_of(0, 40, 400, 23, kText);
  std::vector<int> r = columns_of(0, 70, 400, 23, kText);
  ASSERT_FALSE(l.empty());
  ASSERT_FALSE(r.empty());
  EXPECT_LT(l.back(), 12);
  EXPECT_GT(r.front(), 385);
  EXPECT_LE(r.back(), 398);
}

}  // namespace
