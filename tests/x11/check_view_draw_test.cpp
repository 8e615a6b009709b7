// The check box and the text view drawn on a private Xvfb with a real style
// and font, read back pixel by pixel: the marks in the box, the disabled
// colours, the focus marks, the rows of text from the first line shown and
// the caret, with the rounded design off and on.
//
// A gallery of both widgets in every state, for looking at by eye, is not
// part of the normal run:
//   check_view_x_test --gtest_also_run_disabled_tests --gtest_filter='*Gallery*'
// writes $QUORVEL_SHEET_DIR (default /tmp)/quorvel-check-view-<theme>-<design>.png
// (design "rounded" or "flat").
// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "check_button.h"
#include "design.h"
#include "design_switch.h"
#include "rounded.h"
#include "text_view.h"
#include "themes.h"
#include "x_test.h"

namespace {

const unsigned long kGround = 0x101418;
const Srgb kBg{50, 50, 60}, kActive{90, 90, 90}, kBorder{200, 40, 40}, kFg{20, 200, 20};
const Srgb kBox{30, 60, 160}, kGrey{140, 140, 140};
const Srgb kBody{60, 70, 90}, kDisabledBody{100, 100, 100}, kFocus{0, 160, 255};
const Srgb kCaret{255, 200, 0};

unsigned long hex(Srgb c) { return static_cast<unsigned long>(c.r << 16 | c.g << 8 | c.b); }

// "line 0\nline 1\n...": n text lines that never wrap.
std::string numbered(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? "\nline " : "line ") + std::to_string(i);
  return s;
}

// Pixels of a window area as 0xRRGGBB, addressed in window coordinates.
struct Area {
  int x, y, w, h;
  std::vector<uint32_t> pixels;

  unsigned long at(int px, int py) const { return pixels[(py - y) * w + (px - x)]; }
  int count(int x0, int y0, int x1, int y1, unsigned long color) const {
    int n = 0;
    for (int py = y0; py < y1; ++py)
      for (int px = x0; px < x1; ++px) n += at(px, py) == color;
    return n;
  }
  // The colour within one pixel of (px, py), as a wide line may fall.
  bool near(int px, int py, unsigned long color) const {
    return count(px - 1, py - 1, px + 2, py + 2, color) > 0;
  }
};

class CheckViewDrawTest : public XTest {
 protected:
  void SetUp() override {
    set_design(false);
    window_ = map_window(760, 320, kGround);
    gc_ = XCreateGC(dpy(), window_, 0, nullptr);
    styles_ = std::make_unique<SStyle_Manager>(dpy(), window_, screen(), gc_);
    styles_->add_style_ex("default", kBg, kActive, kBorder, kFg, 6, 1, kFixedFont);
    ASSERT_EQ(styles_->styles.size(), 1u);
    font_ = styles_->styles[0].font;
  }

  void TearDown() override {
    styles_.reset();
    XFreeGC(dpy(), gc_);
    set_design(false);
    XTest::TearDown();
  }


  // 195 x 34 at (20, 20): the box spans 22..37 by 29..44 (17 from the right
  // end with the box last), the caption starts at 43.
  GtkCheckButton check() {
    GtkCheckButton c(dpy(), window_, gc_, styles_.get(), 20, 20, 215, 54, "Trend (growth)");
    c.box_rgb = kBox;
    return c;
  }

  // 480 x 200 at (20, 80); rows of 13 + 4 pixels.
  GtkTextView view(std::string text) {
    GtkTextView v(dpy(), window_, gc_, styles_.get(), 20, 80, 500, 280);
    v.text = std::move(text);
    v.bg_rgb = kBody;
    v.disabled_bg_rgb = kDisabledBody;
    v.focus_rgb = kFocus;
    v.disabled_rgb = kGrey;
    v.cursor_rgb = kCaret;
    return v;
  }

  void clear() { XClearWindow(dpy(), window_); }

  Area read(int x, int y, int w, int h) { return {x, y, w, h, pixels(window_, x, y, w, h)}; }
  Area read_all() { return read(0, 0, 760, 320); }

  Window window_ = 0;
  GC gc_ = nullptr;
  std::unique_ptr<SStyle_Manager> styles_;
  XFontStruct* font_ = nullptr;
};

enum class Mark { none, tick, dash };

TEST_F(CheckViewDrawTest, BoxShowsTickDashOrNothingInTheTextColour) {
  struct Case {
    const char* name;
    bool active, inconsistent, enabled;
    int side;
    Mark mark;
  } cases[] = {
      {"active", true, false, true, 0, Mark::tick},
      {"inactive", false, false, true, 0, Mark::none},
      {"mixed", true, true, true, 0, Mark::dash},
      {"mixed while inactive", false, true, true, 0, Mark::dash},
      {"disabled", true, false, false, 0, Mark::tick},
      {"disabled, mixed", false, true, false, 0, Mark::dash},
      {"box at the right end", true, false, true, 1, Mark::tick},
  };
  for (const Case& c : cases) {
    clear();
    GtkCheckButton box = check();
    box.active = c.active;
    box.inconsistent = c.inconsistent;
    box.enabled = c.enabled;
    box.indicator_side = c.side;
    box.draw(box.window);
    const Area a = read_all();
    const unsigned long ink = hex(c.enabled ? kFg : kGrey);
    const int left = c.side == 1 ? 198 : 22, top = 29, mid = 36;
    const int caption = c.side == 1 ? 22 : 43;

    EXPECT_EQ(a.at(left + 2, top + 2), hex(kBox)) << c.name;
    EXPECT_EQ(a.at(left, top), hex(kBorder)) << c.name;  // the square outline, design off
    EXPECT_EQ(a.at(left + 15, top + 15), hex(kBorder)) << c.name;
    // Two places only the tick reaches: low on its left stroke, high on its right.
    const bool low_left = a.near(left + 4, mid + 3, ink);
    const bool high_right = a.near(left + 11, mid - 3, ink);
    switch (c.mark) {
      case Mark::tick:
        EXPECT_TRUE(low_left && high_right) << c.name;
        break;
      case Mark::dash:
        EXPECT_TRUE(a.near(left + 3, mid, ink) && a.near(left + 12, mid, ink)) << c.name;
        EXPECT_FALSE(low_left || high_right) << c.name;
        break;
      case Mark::none:
        EXPECT_EQ(a.count(left + 1, top + 1, left + 15, top + 15, hex(kBox)), 14 * 14) << c.name;
        break;
    }
    EXPECT_GT(a.count(caption, 20, caption + 100, 54, ink), 30) << c.name;
    if (!c.enabled) {
      EXPECT_EQ(a.count(20, 20, 216, 55, hex(kFg)), 0) << c.name;
    }
    EXPECT_EQ(a.count(20, 20, 216, 55, hex(kBorder)), 4 * 15) << c.name;  // no focus outline
  }
}

TEST_F(CheckViewDrawTest, FocusOutlineOnlyWhenFocused) {
  for (bool on : {false, true}) {
    set_design(on);
    for (bool focused : {false, true}) {
      clear();
      GtkCheckButton box = check();
      box.focused = focused;
      box.draw(box.window);
      const Area a = read_all();
      // The style's outline, corners of radius 6, along the widget's edges.
      EXPECT_EQ(a.at(120, 20) == hex(kBorder), focused) << on;
      EXPECT_EQ(a.at(120, 54) == hex(kBorder), focused) << on;
      EXPECT_EQ(a.at(215, 37) == hex(kBorder), focused) << on;
    }
  }
}

TEST_F(CheckViewDrawTest, RoundedDesignMakesTheBoxACard) {
  set_design(true);
  GtkCheckButton box = check();
  box.active = false;
  box.box_rgb = Srgb{255, 255, 255};  // a white box takes the style's background
  box.draw(box.window);
  const Area a = read_all();
  EXPECT_EQ(a.at(22, 29), kGround);  // a rounded corner, and no square outline
  EXPECT_EQ(a.at(37, 44), kGround);
  const unsigned long inside = a.at(29, 36);
  for (int shift : {16, 8, 0}) {
    const int channel = static_cast<int>(inside >> shift & 255);
    const int want = static_cast<int>(hex(kBg) >> shift & 255);
    EXPECT_NEAR(channel, want, 12) << shift;
  }
  EXPECT_GT(a.count(43, 20, 143, 54, hex(kFg)), 30);  // the caption
}

// The fg pixels of one row band of the view, so that rows can be compared
// wherever the body's shade lies under them.
std::vector<bool> row_mask(const Area& a, int x0, int x1, int top, int height, unsigned long ink) {
  std::vector<bool> mask;
  for (int py = top; py < top + height; ++py)
    for (int px = x0; px < x1; ++px) mask.push_back(a.at(px, py) == ink);
  return mask;
}

TEST_F(CheckViewDrawTest, ViewShowsItsVisibleRowsFromTheTopLine) {
  for (bool on : {false, true}) {
    set_design(on);
    GtkTextView v = view(numbered(30));
    const int pad = v.pad_px(), rows = v.visible_rows(), rh = 17;
    ASSERT_EQ(rows, on ? 10 : 11);  // (200 - 2 x pad) / 17
    const int text_x = 20 + pad, text_y = 80 + pad;
    clear();
    v.draw(v.window);
    const Area first = read_all();
    for (int i = 0; i < rows; ++i)
      EXPECT_GT(first.count(text_x, text_y + i * rh, text_x + 60, text_y + (i + 1) * rh, hex(kFg)),
                20)
          << on << " row " << i;
    // Line `rows` exists but is not drawn, not even in part.
    EXPECT_EQ(first.count(20, text_y + rows * rh, 500, 280, hex(kFg)), 0) << on;

    v.top_line = 7;
    clear();
    v.draw(v.window);
    const Area scrolled = read_all();
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(row_mask(scrolled, text_x, text_x + 60, text_y + i * rh, rh, hex(kFg)),
                row_mask(first, text_x, text_x + 60, text_y + (7 + i) * rh, rh, hex(kFg)))
          << on << " row " << i;
    EXPECT_NE(row_mask(scrolled, text_x, text_x + 60, text_y, rh, hex(kFg)),
              row_mask(first, text_x, text_x + 60, text_y, rh, hex(kFg)));
  }
}

TEST_F(CheckViewDrawTest, CaretAndFocusRingOnlyWhenFocused) {
  for (bool on : {false, true}) {
    set_design(on);
    for (bool focused : {false, true}) {
      GtkTextView v = view("line 0\nline 1");
      v.focused = focused;
      v.cursor = 9;  // after "li" on the second line
      clear();
      v.draw(v.window);
      const Area a = read_all();
      const int pad = v.pad_px(), rh = 17;
      const int cx = 20 + pad + XTextWidth(font_, "li", 2), o = 80 + pad + rh;
      // One pixel wide, from o + 1 down to o + rh - 3 with butt ends.
      const int caret = focused ? rh - 4 : 0;
      EXPECT_EQ(a.count(cx, o + 1, cx + 1, o + rh - 3, hex(kCaret)), caret) << on;
      EXPECT_EQ(a.count(20, 80, 501, 281, hex(kCaret)), caret) << on;
      EXPECT_EQ(a.at(260, 80) == hex(kFocus), focused) << on;
      EXPECT_EQ(a.at(20, 180) == hex(kFocus), focused) << on;
      if (!on) {
        EXPECT_EQ(a.at(260, 80), hex(focused ? kFocus : kBorder));
      }
      EXPECT_GT(a.count(20 + pad, 80 + pad, 80 + pad, 80 + pad + rh, hex(kFg)), 20) << on;
    }
  }
}

TEST_F(CheckViewDrawTest, DisabledViewDrawsGreyTextOnItsOwnBodyWithoutCaret) {
  GtkTextView v = view("line 0\nline 1");
  v.focused = true;
  v.enabled = false;
  v.draw(v.window);
  const Area a = read_all();
  EXPECT_EQ(a.at(400, 250), hex(kDisabledBody));
  EXPECT_GT(a.count(20, 80, 500, 280, hex(kGrey)), 40);
  EXPECT_EQ(a.count(20, 80, 500, 280, hex(kFg)), 0);
  EXPECT_EQ(a.count(20, 80, 500, 280, hex(kCaret)), 0);

  v.enabled = true;
  v.focused = false;
  v.draw(v.window);
  EXPECT_EQ(read(400, 250, 1, 1).pixels[0], hex(kBody));
}

// ---------------------------------------------------------------------------
// The gallery: both widgets in every state, in a dark and a light theme.

class Gallery : public XTest {
 protected:
  // Both widgets in every state on one window in `theme`'s colours, as the
  // main window would set them up, saved under `base`.
  void sheet(const PvTheme& theme, bool rounded, const std::string& base) {
    const PvTheme* saved_chosen = g_theme;
    g_theme = &theme;
    g_design = DesignTokens{};
    if (rounded) pv_apply_design(&theme);

    const int width = 1000, height = 420;
    Window w = map_window(width, height, hex(pv_srgb(theme.bg)));
    GC gc = XCreateGC(dpy(), w, 0, nullptr);
    SStyle_Manager styles(dpy(), w, screen(), gc);
    styles.add_style_ex("default", pv_srgb(theme.surface), pv_srgb(theme.border), pv_srgb(theme.fg),
                        pv_srgb(theme.fg), 6, 1, kFixedFont);

    struct CheckState {
      const char* caption;
      bool active, inconsistent, enabled, focused;
    } checks[] = {
        {"active", true, false, true, false},   {"inactive", false, false, true, false},
        {"mixed", true, true, true, false},     {"disabled", true, false, false, false},
        {"focused", true, false, true, true},
    };
    for (int i = 0; i < 5; ++i) {
      const int y = 20 + i * 50;
      GtkCheckButton c(dpy(), w, gc, &styles, 20, y, 215, y + 34, checks[i].caption);
      c.active = checks[i].active;
      c.inconsistent = checks[i].inconsistent;
      c.enabled = checks[i].enabled;
      c.focused = checks[i].focused;
      c.draw(c.window);
    }

    struct ViewState {
      const char* title;
      bool focused, enabled;
      int top_line;
    } views[] = {
        {"normal", false, true, 0},
        {"focused, caret after \"wrap\" below", true, true, 0},
        {"scrolled to line 4", false, true, 4},
        {"disabled", true, false, 0},
    };
    for (int i = 0; i < 4; ++i) {
      const int x = 240 + (i % 2) * 380, y = 20 + (i / 2) * 200;
      GtkTextView v(dpy(), w, gc, &styles, x, y, x + 360, y + 180);
      v.editable = false;
      v.text = std::string(views[i].title) + "\n" + v.text;
      v.focused = views[i].focused;
      v.enabled = views[i].enabled;
      v.top_line = views[i].top_line;
      v.cursor = static_cast<int>(v.text.find("wrap at") + 4);
      v.draw(v.window);
    }
    XSync(dpy(), False);
    ASSERT_TRUE(save_png(dpy(), w, width, height, base + ".png")) << base;
    std::printf("gallery: %s.png\n", base.c_str());
    XFreeGC(dpy(), gc);
    g_theme = saved_chosen;
    g_design = DesignTokens{};
  }
};

TEST_F(Gallery, DISABLED_CheckAndViewStates) {
  const std::string base = sheet_dir() + "/quorvel-check-view-";
  for (const char* id : {"github-dark", "github-light"}) {
    const PvTheme* theme = pv_find_theme(id);
    ASSERT_NE(theme, nullptr);
    sheet(*theme, true, base + id + "-rounded");
    sheet(*theme, false, base + id + "-flat");
  }
}

}  // namespace
