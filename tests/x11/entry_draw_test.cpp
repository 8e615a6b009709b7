// What a user sees of the text entry, read back from a real X server: the
// text inside its band, the placeholder, the caret, the selection, the
// disabled and masked looks and the focus ring, flat and as a card.
// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "caches.h"
#include "design.h"
#include "design_switch.h"
#include "entry.h"
#include "themes.h"
#include "x_test.h"

namespace {

const int kWinW = 360, kWinH = 100;
const unsigned long kBg = 0x303030;  // the window
const unsigned long kText = 0x102080;  // the style's text
const unsigned long kBorder = 0x90A0B0;
// The entry's own colours without a theme.
const unsigned long kWhite = 0xFFFFFF, kDisabledBg = 0xEBEBEB, kFocus = 0x3C78C8,
                    kSelection = 0xB4CDF5, kPlaceholder = 0x969696, kDisabledText = 0x8C8C8C,
                    kCursor = 0x141414;
// The entry's left, top and bottom edge; the right one follows the font.
const int kX = 60, kY = 30, kY2 = 62;

// One read-back of the whole window.
struct Shot {
  std::vector<uint32_t> pixels;  // kWinW x kWinH, row by row
  unsigned long at(int x, int y) const { return pixels.at(static_cast<size_t>(y) * kWinW + x); }
  // Columns holding `color` anywhere in rows y0..y1, within columns x0..x1.
  std::vector<int> columns_of(unsigned long color, int x0, int y0, int x1, int y1) const {
    std::vector<int> cols;
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y)
        if (at(x, y) == color) {
          cols.push_back(x);
          break;
        }
    return cols;
  }
  int count(unsigned long color, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y) n += at(x, y) == color;
    return n;
  }
  // The pixels of rows y0..y1 from column x0 on, for comparing two looks.
  std::vector<unsigned long> strip(int x0, int y0, int x1, int y1) const {
    std::vector<unsigned long> px;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) px.push_back(at(x, y));
    return px;
  }
};

class EntryDrawTest : public XTest {
 protected:
  void SetUp() override {
    design(false);
    win = map_window(kWinW, kWinH, kBg);
    gc = PVXDefaultGC(dpy(), screen());
    styles = std::make_unique<SStyle_Manager>(dpy(), win, screen(), gc);
    styles->add_style_ex("default", srgb(0x404850), srgb(0x101010), srgb(kBorder), srgb(kText), 6,
                         1, kFixedFont);
    ASSERT_EQ(styles->styles.size(), 1u);
    cw = XTextWidth(styles->styles[0].font, "M", 1);
    // The band from x + 3 to x2 - 3 holds a whole number of characters, so
    // one scroll puts a character boundary on both of its edges.
    x2 = kX + 6 + 34 * cw;
  }
  void TearDown() override {
    design(false);
    XTest::TearDown();
  }

  // The rounded design of a theme, or none. The entry's colours stay the
  // fixed ones: no theme is made active.
  static void design(bool rounded) { set_design(rounded ? pv_find_theme("nord") : nullptr); }
  static int inset(bool rounded) { return rounded ? 14 : 8; }

  GtkEntry make(const char* text) {
    GtkEntry e(dpy(), win, gc, styles.get(), kX, kY, x2, kY2);
    e.set_text(text);
    return e;
  }

  // The entry drawn on a freshly cleared window.
  Shot draw(GtkEntry& e) {
    XClearWindow(dpy(), win);
    e.draw(e.window);
    XSync(dpy(), False);
    return Shot{pixels(win, 0, 0, kWinW, kWinH)};
  }

  // The scroll that puts a character boundary on x + 3.
  int band_scroll(bool rounded) const { return inset(rounded) - 3 + cw; }

  Window win = 0;
  GC gc = nullptr;
  std::unique_ptr<SStyle_Manager> styles;
  int cw = 0;  // pixels per character
  int x2 = 0;  // the entry's right edge
};

const std::string kLong(60, 'M');  // 'M' fills its cell from the first column

TEST_F(EntryDrawTest, TextIsDrawnOnlyWithinTheBand) {
  for (bool rounded : {false, true}) {
    SCOPED_TRACE(rounded ? "rounded" : "flat");
    design(rounded);
    GtkEntry e = make(kLong.c_str());
    e.scroll = band_scroll(rounded);
    Shot shot = draw(e);
    std::vector<int> cols = shot.columns_of(kText, 0, 0, kWinW - 1, kWinH - 1);
    ASSERT_FALSE(cols.empty());
    EXPECT_EQ(cols.front(), kX + 3);  // the character that ends there is skipped
    EXPECT_LE(cols.back(), x2 - 4);  // the one that starts there as well
    EXPECT_GE(cols.back(), x2 - 3 - cw);

    // Unscrolled, the text starts at the inset.
    e.scroll = 0;
    Shot start = draw(e);
    EXPECT_EQ(start.columns_of(kText, 0, 0, kWinW - 1, kWinH - 1).front(), kX + inset(rounded));
  }
}

TEST_F(EntryDrawTest, PlaceholderShowsOnlyWhileEmpty) {
  for (bool focused : {false, true}) {
    SCOPED_TRACE(focused ? "focused" : "unfocused");
    GtkEntry e = make("");
    e.placeholder = "Top N";
    e.focused = focused;
    Shot shot = draw(e);
    std::vector<int> cols = shot.columns_of(kPlaceholder, kX, kY, x2, kY2);
    ASSERT_FALSE(cols.empty());
    EXPECT_GE(cols.front(), kX + 8);
    EXPECT_LE(cols.back(), kX + 8 + 5 * cw);
    EXPECT_EQ(shot.count(kText, kX, kY, x2, kY2), 0);
    // Focused, the caret stands at the text origin, over the "T".
    EXPECT_EQ(shot.count(kCursor, kX + 8, kY + 5, kX + 8, kY2 - 5), focused ? 23 : 0);
  }
  GtkEntry e = make("x");
  e.placeholder = "Top N";
  Shot shot = draw(e);
  EXPECT_EQ(shot.count(kPlaceholder, kX, kY, x2, kY2), 0);
  EXPECT_GT(shot.count(kText, kX, kY, x2, kY2), 0);
}

TEST_F(EntryDrawTest, CaretIsOneColumnAtTheCursorWhileFocused) {
  struct Case {
    const char* name;
    bool focused, enabled, cursor_shown, want;
  };
  const Case cases[] = {
      {"focused", true, true, true, true},
      {"unfocused", false, true, true, false},
      {"disabled", true, false, true, false},
      {"hidden", true, true, false, false},
  };
  for (bool rounded : {false, true}) {
    design(rounded);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (rounded ? " rounded" : " flat"));
      GtkEntry e = make("abc");
      e.cursor = e.anchor = 2;
      e.focused = c.focused;
      e.enabled = c.enabled;
      e.cursor_shown = c.cursor_shown;
      Shot shot = draw(e);
      const int cx = kX + inset(rounded) + 2 * cw;
      if (c.want) {
        EXPECT_EQ(shot.count(kCursor, cx, kY + 5, cx, kY2 - 5), kY2 - kY - 9);
        EXPECT_NE(shot.at(cx, kY + 4), kCursor);
        EXPECT_NE(shot.at(cx, kY2 - 4), kCursor);
        EXPECT_EQ(shot.count(kCursor, kX + 3, kY + 3, x2 - 3, kY2 - 3), kY2 - kY - 9);
      } else {
        EXPECT_EQ(shot.count(kCursor, kX + 3, kY + 3, x2 - 3, kY2 - 3), 0);
      }
    }
  }
}

TEST_F(EntryDrawTest, SelectionFillsBehindTheSelectedBytes) {
  for (bool rounded : {false, true}) {
    design(rounded);
    for (bool focused : {true, false}) {
      for (bool hide : {false, true}) {
        SCOPED_TRACE(testing::Message() << (rounded ? "rounded" : "flat") << " focused " << focused
                                        << " hide " << hide);
        GtkEntry e = make("abcdef");
        e.anchor = 1;
        e.cursor = 4;
        e.focused = focused;
        e.hide_selection = hide;
        Shot shot = draw(e);
        const int from = kX + inset(rounded) + cw, to = kX + inset(rounded) + 4 * cw;
        if (!focused && hide) {
          EXPECT_EQ(shot.count(kSelection, kX, kY, x2, kY2), 0);
          continue;
        }
        // Above the glyphs the fill covers exactly the three bytes.
        std::vector<int> cols = shot.columns_of(kSelection, kX, kY + 5, x2, kY + 5);
        ASSERT_FALSE(cols.empty());
        EXPECT_EQ(cols.front(), from);
        EXPECT_EQ(cols.back(), to - 1);
        EXPECT_EQ(static_cast<int>(cols.size()), to - from);
        EXPECT_EQ(shot.at(from + 1, kY + 4), kSelection);
        EXPECT_NE(shot.at(from + 1, kY + 3), kSelection);
        EXPECT_EQ(shot.at(from + 1, kY2 - 5), kSelection);
        EXPECT_NE(shot.at(from + 1, kY2 - 4), kSelection);
        // The selected bytes are drawn on top of it.
        EXPECT_GT(shot.count(kText, from, kY, to - 1, kY2), 0);
      }
    }
  }
}

// Selecting the whole of a text wider than the entry must not paint the
// selection over whatever lies beside the entry, nor may an entry too low
// for the fill's margins.
TEST_F(EntryDrawTest, SelectionNeverPaintsOutsideTheEntry) {
  GtkEntry e = make(kLong.c_str());  // caret at the end, scrolled
  ASSERT_GT(e.scroll, 0);
  e.anchor = 0;
  e.focused = true;
  Shot scrolled = draw(e);
  std::vector<int> cols = scrolled.columns_of(kSelection, 0, 0, kWinW - 1, kWinH - 1);
  ASSERT_FALSE(cols.empty());
  EXPECT_EQ(cols.front(), kX + 3);  // not out to where byte 0 would be drawn
  EXPECT_EQ(cols.back(), x2 - 8 - 1);  // up to the caret
  EXPECT_EQ(scrolled.at(kX - 10, kY + 10), kBg);

  e.scroll = 0;  // the text runs past the right edge
  Shot start = draw(e);
  cols = start.columns_of(kSelection, 0, 0, kWinW - 1, kWinH - 1);
  ASSERT_FALSE(cols.empty());
  EXPECT_EQ(cols.front(), kX + 8);
  EXPECT_EQ(cols.back(), x2 - 4);
  EXPECT_EQ(start.at(x2 + 10, kY + 10), kBg);

  GtkEntry low(dpy(), win, gc, styles.get(), kX, kY, x2, kY + 6);
  low.set_text("abcdef");
  low.anchor = 0;
  Shot none = draw(low);
  EXPECT_EQ(none.count(kSelection, 0, 0, kWinW - 1, kWinH - 1), 0);
}

TEST_F(EntryDrawTest, DisabledEntryIsGreyedOut) {
  for (bool rounded : {false, true}) {
    SCOPED_TRACE(rounded ? "rounded" : "flat");
    design(rounded);
    GtkEntry e = make("abc");
    e.enabled = false;
    Shot shot = draw(e);
    EXPECT_EQ(shot.count(kText, kX, kY, x2, kY2), 0);
    EXPECT_GT(shot.count(kDisabledText, kX, kY, x2, kY2), 0);
    const unsigned long body = shot.at(x2 - 40, kY + 16);
    if (!rounded) {
      EXPECT_EQ(body, kDisabledBg);
    } else {  // a card shaded from the disabled background
      const int v = static_cast<int>(body & 255);
      EXPECT_EQ(body, static_cast<unsigned long>(v * 0x010101));
      EXPECT_LE(v, 236);  // 235 shaded 7 % lighter
      EXPECT_GE(v, 223);  // and 5 % darker
    }
    e.enabled = true;
    Shot enabled = draw(e);
    EXPECT_EQ(enabled.count(kDisabledText, kX, kY, x2, kY2), 0);
    EXPECT_GT(enabled.count(kText, kX, kY, x2, kY2), 0);
  }
}

TEST_F(EntryDrawTest, MaskedTextShowsStarsWithTheSameSpacing) {
  GtkEntry secret = make("abc");
  secret.masked = true;
  GtkEntry stars = make("***");
  GtkEntry plain = make("abc");
  const int x0 = kX + 3, x1 = x2 - 3;
  std::vector<unsigned long> masked_px = draw(secret).strip(x0, kY, x1, kY2);
  EXPECT_EQ(masked_px, draw(stars).strip(x0, kY, x1, kY2));
  secret.reveal = true;
  std::vector<unsigned long> revealed_px = draw(secret).strip(x0, kY, x1, kY2);
  EXPECT_EQ(revealed_px, draw(plain).strip(x0, kY, x1, kY2));
  EXPECT_NE(revealed_px, masked_px);
}

// Columns of `color` in row y within a few pixels of column x.
std::vector<int> near_column(const Shot& shot, unsigned long color, int x, int y) {
  return shot.columns_of(color, x - 3, y, x + 3, y);
}

TEST_F(EntryDrawTest, FocusRingIsTwoPixelsWideOnlyWhileFocused) {
  for (bool rounded : {false, true}) {
    SCOPED_TRACE(rounded ? "rounded" : "flat");
    design(rounded);
    GtkEntry e = make("abc");
    Shot before = draw(e);
    EXPECT_EQ(before.count(kFocus, 0, 0, kWinW - 1, kWinH - 1), 0);
    e.focused = true;
    Shot shot = draw(e);
    const int mid_y = (kY + kY2) / 2, mid_x = (kX + x2) / 2;
    for (int edge : {kX, x2}) {
      std::vector<int> cols = near_column(shot, kFocus, edge, mid_y);
      ASSERT_EQ(cols.size(), 2u) << "x " << edge;
      EXPECT_EQ(cols[1], cols[0] + 1);
      EXPECT_TRUE(cols[0] == edge || cols[1] == edge);
    }
    std::vector<int> rows;
    for (int y = kY - 3; y <= kY + 3; ++y)
      if (shot.at(mid_x, y) == kFocus) rows.push_back(y);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], rows[0] + 1);
  }
}

// With the design the body is a card: shaded from a lighter top to a darker
// bottom, its corners rounded away. Its own ring stands for the thin
// outline, so the style's flat outline with its smaller corners is not
// drawn over it.
TEST_F(EntryDrawTest, RoundedBodyIsAShadedCard) {
  design(false);
  GtkEntry e = make("");
  e.placeholder = "";
  Shot flat = draw(e);
  EXPECT_EQ(flat.at(kX + 120, kY + 5), kWhite);
  EXPECT_EQ(flat.at(kX + 120, kY2 - 5), kWhite);
  EXPECT_EQ(flat.at(kX + 120, kY), kBorder);

  design(true);
  Shot card = draw(e);
  const unsigned long top = card.at(kX + 120, kY + 3), bottom = card.at(kX + 120, kY2 - 3);
  EXPECT_GT(top & 255, bottom & 255);
  EXPECT_GE(bottom & 255, 242u);  // white 5 % darker
  EXPECT_NE(card.at(kX, kY), kWhite);
  EXPECT_NE(card.at(kX + 1, kY + 1), kBorder);  // where the flat outline's corner arc runs
  EXPECT_EQ(card.count(kBorder, kX, kY, kX + 1, kY + 1), 0);
}


// A text far wider than the entry, typed and then seen from its start: the
// characters cut by the band's edges must leave the focus ring, the rounded
// corners and everything outside the band as the empty entry has them.
TEST_F(EntryDrawTest, LongTextStaysInsideTheFocusRing) {
  for (bool rounded : {false, true}) {
    design(rounded);
    GtkEntry e = make("");
    e.placeholder = "";
    e.focused = true;
    const Shot empty = draw(e);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(e.on_key('M', "M"));
    for (KeySym key : {static_cast<KeySym>(XK_End), static_cast<KeySym>(XK_Home)}) {
      SCOPED_TRACE(std::string(rounded ? "rounded" : "flat") +
                   (key == XK_Home ? ", home" : ", end"));
      ASSERT_TRUE(e.on_key(key, ""));
      const Shot typed = draw(e);
      ASSERT_GT(typed.count(kText, kX + 3, kY + 3, x2 - 4, kY2 - 4), 0);
      int changed = 0;
      for (int y = 0; y < kWinH; ++y)
        for (int x = 0; x < kWinW; ++x) {
          const bool band = x >= kX + 3 && x < x2 - 3 && y >= kY + 3 && y < kY2 - 3;
          if (!band && typed.at(x, y) != empty.at(x, y)) ++changed;
        }
      EXPECT_EQ(changed, 0);
    }
  }
}


// Not part of the normal run: pictures of the entry in every state, as the
// window shows it in two themes and without the rounded design, for looking
// at by eye.
//   entry_draw_test --gtest_also_run_disabled_tests --gtest_filter='*EntrySheet*'
// writes $QUORVEL_SHEET_DIR (default /tmp)/quorvel-entry-<theme>[-flat].png.
TEST_F(EntryDrawTest, DISABLED_EntrySheet) {
  struct State {
    const char* name;
    void (*set)(GtkEntry&);  // applied to an entry holding "Sample text 42"
  };
  const State states[] = {
      {"placeholder", [](GtkEntry& e) { e.set_text(""); }},
      {"focused, empty", [](GtkEntry& e) {
         e.set_text("");
         e.focused = true;
       }},
      {"focused, caret", [](GtkEntry& e) {
         e.focused = true;
         e.cursor = e.anchor = 7;
       }},
      {"selection", [](GtkEntry& e) {
         e.focused = true;
         e.anchor = 7;
       }},
      {"disabled", [](GtkEntry& e) { e.enabled = false; }},
      {"masked", [](GtkEntry& e) { e.masked = true; }},
      {"scrolled", [](GtkEntry& e) {
         e.set_text("a text far too long for the entry, scrolled to keep the caret at its end");
         e.focused = true;
       }},
  };
  const std::string folder = sheet_dir();
  const int row_h = 48, w = 520, h = static_cast<int>(std::size(states)) * row_h + 12;
  const struct {
    const char* id;
    bool rounded;
  } looks[] = {{"github-dark", true}, {"github-light", true}, {"github-dark", false}};
  for (const auto& look : looks) {
    const PvTheme* theme = pv_find_theme(look.id);
    ASSERT_NE(theme, nullptr);
    g_theme = theme;
    design(false);
    if (look.rounded) pv_apply_design(theme);
    Window sheet = map_window(
        w, h, xf::alloc_color_cached(dpy(), screen(), theme->bg.r, theme->bg.g, theme->bg.b));
    SStyle_Manager themed(dpy(), sheet, screen(), gc);  // the window's "default" style
    themed.add_style_ex("default", pv_srgb(theme->surface), pv_srgb(theme->border),
                        pv_srgb(theme->fg), pv_srgb(theme->fg), 6, 1, kFixedFont);
    ASSERT_EQ(themed.styles.size(), 1u);
    const SStyle& s = themed.styles[0];
    int y = 12;
    for (const State& state : states) {
      XSetForeground(dpy(), gc, s.fg_pixel);
      XSetFont(dpy(), gc, s.font->fid);
      XDrawString(dpy(), sheet, gc, 12, y + 20, state.name, static_cast<int>(strlen(state.name)));
      GtkEntry e(dpy(), sheet, gc, &themed, 150, y, 500, y + 32);
      e.placeholder = "processes to show, 0 to 100 (empty = 10)";
      e.set_text("Sample text 42");
      state.set(e);
      e.draw(e.window);
      y += row_h;
    }
    XSync(dpy(), False);
    const std::string file =
        folder + "/quorvel-entry-" + look.id + (look.rounded ? "" : "-flat") + ".png";
    ASSERT_TRUE(save_png(dpy(), sheet, w, h, file)) << file;
    std::printf("entry sheet: %s\n", file.c_str());
  }
  g_theme = nullptr;
}

}  // namespace
