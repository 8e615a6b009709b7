// Styles resolve by name to pixels and a loaded font from the real server.
// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include "styles.h"

#include "caches.h"
#include "temp_dir.h"
#include "x_test.h"

namespace {

// A font directory that lists no fonts.
struct TempFontDir {
  TempFontDir() { write_file(dir / "fonts.dir", "0\n"); }
  TempDir dir;
  std::string path = dir.path();
};


class StylesTest : public XTest {
 protected:
  SStyle_Manager manager() { return SStyle_Manager(dpy(), 0, screen(), nullptr); }
};

TEST_F(StylesTest, ResolvesByExactNameElseCurrent) {
  SStyle_Manager m = manager();
  m.add_style_ex("default", {225, 225, 225}, {120, 120, 120}, {60, 60, 60}, {20, 20, 20}, 6, 1,
                 kFixedFont);
  m.add_style_ex("dark", {45, 45, 48}, {20, 20, 22}, {200, 200, 200}, {240, 240, 240}, 6, 1,
                 kFixedFont);
  m.add_style_ex("dark", {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, 6, 1, kFixedFont);
  ASSERT_EQ(m.styles.size(), 3u);

  SStyle dark = m.resolve("dark");
  EXPECT_EQ(dark.name, "dark");
  EXPECT_EQ(dark.bg_pixel, 0x2D2D30u);  // the first "dark", pixels from the server
  EXPECT_EQ(dark.fg_rgb.r, 240);
  EXPECT_TRUE(dark.polished);
  EXPECT_EQ(dark.corner_radius, 6);
  EXPECT_EQ(dark.border_width, 1);
  EXPECT_EQ(dark.font, xf::load_font_cached(dpy(), kFixedFont));

  EXPECT_EQ(m.resolve("Dark").name, "default");
  EXPECT_EQ(m.resolve("").name, "default");
  m.current = 1;
  EXPECT_EQ(m.resolve("missing").bg_pixel, 0x2D2D30u);
  m.current = 5;
  EXPECT_EQ(m.resolve("").name, "default");
  EXPECT_EQ(m.current, 0);

  SStyle copy = m.resolve("default");
  copy.fg_pixel = 0;  // a copy: the manager keeps its own
  EXPECT_EQ(m.resolve("default").fg_pixel, 0x141414u);
}

TEST_F(StylesTest, EmptyManagerGivesTheEmptyStyle) {
  SStyle_Manager m = manager();
  SStyle s = m.resolve("default");
  EXPECT_EQ(s.font, nullptr);
  EXPECT_EQ(s.border_width, 1);
  EXPECT_EQ(s.corner_radius, 0);
  EXPECT_FALSE(s.polished);
  EXPECT_EQ(s.bg_pixel | s.fg_pixel | s.border_pixel | s.active_pixel, 0u);
  EXPECT_EQ(s.name, "");
}

TEST_F(StylesTest, FallsBackToFixedSilently) {
  SStyle_Manager m = manager();
  testing::internal::CaptureStdout();
  m.add_style_ex("default", {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, 6, 1, "-no-such-font-*");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(m.styles.size(), 1u);
  EXPECT_EQ(m.styles[0].font, xf::load_font_cached(dpy(), "fixed"));
}

// A server whose font path holds no fonts: a connection of its own, so the
// font cache has nothing for it yet.
TEST_F(StylesTest, WithoutAnyFontTheStyleIsSkippedWithALine) {
  Display* other = XOpenDisplay(XvfbEnvironment::name().c_str());
  ASSERT_NE(other, nullptr);
  int n = 0;
  char** saved = XGetFontPath(other, &n);
  TempFontDir empty;
  char* path[] = {empty.path.data()};
  XSetFontPath(other, path, 1);
  XSync(other, False);

  SStyle_Manager m(other, 0, 0, nullptr);
  testing::internal::CaptureStdout();
  m.add_style_ex("default", {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, 6, 1, kFixedFont);
  m.add_style_ex("plain", {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, 6, 1, "");
  std::fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();

  XSetFontPath(other, saved, n);
  XFreeFontPath(saved);
  XCloseDisplay(other);

  EXPECT_EQ(out,
            "Failed to load any font (tried: -misc-fixed-medium-r-normal--13-*, fixed, helvetica)\n"
            "Failed to load any font (tried: fixed, helvetica)\n");
  EXPECT_TRUE(m.styles.empty());
  EXPECT_EQ(m.resolve("default").font, nullptr);
}

}  // namespace
