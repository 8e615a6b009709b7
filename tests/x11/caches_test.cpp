// Font, text-width and colour caches on a real X server: what they count,
// what they keep, and that a hit never talks to the server.
// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include "caches.h"

#include <cstdlib>

#include "styles.h"
#include "x_test.h"

namespace {

struct Counts {
  int font_hits, font_misses, text_hits, text_misses, color_hits, color_misses;
  static Counts now() {
    const xf::CacheCounts& c = xf::g_cache_counts;
    return {c.font_hits, c.font_misses, c.text_hits, c.text_misses, c.color_hits, c.color_misses};
  }
  Counts since(const Counts& before) const {
    return {font_hits - before.font_hits,       font_misses - before.font_misses,
            text_hits - before.text_hits,       text_misses - before.text_misses,
            color_hits - before.color_hits,     color_misses - before.color_misses};
  }
};

class CachesTest : public XTest {
 protected:
  void SetUp() override {
    if (xf::g_no_cache == -1) xf::load_font_cached(dpy(), "fixed");  // decide the switch
    if (xf::g_no_cache != 0) GTEST_SKIP() << "caching is switched off in this run";
  }
};

TEST_F(CachesTest, FontsAreLoadedOnceAndFailuresRetried) {
  Counts before = Counts::now();
  XFontStruct* font = xf::load_font_cached(dpy(), kFixedFont);
  ASSERT_NE(font, nullptr);
  unsigned long request = XNextRequest(dpy());
  EXPECT_EQ(xf::load_font_cached(dpy(), kFixedFont), font);
  EXPECT_EQ(XNextRequest(dpy()), request) << "a cached font went to the server";
  EXPECT_EQ(xf::load_font_cached(dpy(), "-no-such-font-*"), nullptr);
  EXPECT_EQ(xf::load_font_cached(dpy(), "-no-such-font-*"), nullptr);
  EXPECT_EQ(xf::load_font_cached(dpy(), ""), nullptr);  // not counted
  Counts d = Counts::now().since(before);
  EXPECT_EQ(d.font_hits, 1);
  EXPECT_EQ(d.font_misses, 3);
  EXPECT_EQ(xf::g_font_cache.count({dpy(), "-no-such-font-*"}), 0u);
  EXPECT_EQ(xf::g_font_cache.at({dpy(), kFixedFont}), font);
}

TEST_F(CachesTest, WidthsAreKeptPerFontAndText) {
  XFontStruct* small = xf::load_font_cached(dpy(), kFixedFont);
  XFontStruct* large = xf::load_font_cached(dpy(), "-misc-fixed-medium-r-normal--20-*");
  ASSERT_TRUE(small && large);
  Counts before = Counts::now();
  int w = xf::text_width_cached(small, "Scan processes");
  EXPECT_EQ(w, XTextWidth(small, "Scan processes", 14));
  EXPECT_EQ(xf::text_width_cached(small, "Scan processes"), w);
  EXPECT_GT(xf::text_width_cached(large, "Scan processes"), w);
  EXPECT_EQ(xf::text_width_cached(nullptr, "Scan processes"), 8 * 14);  // no font: not counted
  Counts d = Counts::now().since(before);
  EXPECT_EQ(d.text_hits, 1);
  EXPECT_EQ(d.text_misses, 2);
}

// The bound keeps memory flat: 8193 entries fit, the next new text empties
// the map before it is stored.
TEST_F(CachesTest, WidthMapIsEmptiedPastItsBound) {
  if (xf::g_cache_counts.text_hits + xf::g_cache_counts.text_misses != 0)
    GTEST_SKIP() << "needs an empty width map: run alone, as CTest does";
  XFontStruct* font = xf::load_font_cached(dpy(), kFixedFont);
  ASSERT_NE(font, nullptr);
  for (int i = 0; i < 8193; ++i) xf::text_width_cached(font, "text " + std::to_string(i));
  Counts before = Counts::now();
  xf::text_width_cached(font, "text 0");
  EXPECT_EQ(Counts::now().since(before).text_hits, 1) << "all 8193 entries are kept";

  xf::text_width_cached(font, "one more");  // past the bound: the map is emptied first
  before = Counts::now();
  xf::text_width_cached(font, "one more");
  xf::text_width_cached(font, "text 0");
  Counts d = Counts::now().since(before);
  EXPECT_EQ(d.text_hits, 1);  // only the newest entry survived
  EXPECT_EQ(d.text_misses, 1);
}

TEST_F(CachesTest, ColoursAreAllocatedOnceThroughTheServer) {
  Counts before = Counts::now();
  unsigned long pixel = xf::alloc_color_cached(dpy(), screen(), 0x12, 0x34, 0x56);
  EXPECT_EQ(pixel, 0x123456u);  // 24-bit TrueColor
  unsigned long request = XNextRequest(dpy());
  EXPECT_EQ(xf::alloc_color_cached(dpy(), screen(), 0x112, 0x234, 0x356), pixel);  // low 8 bits
  EXPECT_EQ(XNextRequest(dpy()), request) << "a cached colour went to the server";
  EXPECT_EQ(xf::alloc_color_cached(dpy(), screen(), 255, 255, 255), 0xFFFFFFu);
  Counts d = Counts::now().since(before);
  EXPECT_EQ(d.color_hits, 1);
  EXPECT_EQ(d.color_misses, 2);
}

// One run per value of PEVRA_NO_CACHE (see CMakeLists.txt): the switch is
// decided by the first cache operation and never revised.
TEST(CacheSwitch, DecidedOnceFromTheEnvironment) {
  const char* expected = std::getenv("EXPECT_NO_CACHE");
  if (!expected) GTEST_SKIP() << "run by CTest with EXPECT_NO_CACHE";
  Display* dpy = XvfbEnvironment::display();
  ASSERT_EQ(xf::g_no_cache, -1);
  xf::load_font_cached(dpy, "fixed");
  int off = std::atoi(expected);
  EXPECT_EQ(xf::g_no_cache, off);
  setenv("PEVRA_NO_CACHE", off ? "0" : "1", 1);  // too late to matter
  EXPECT_EQ(xf::g_no_cache, off);
  xf::alloc_color_cached(dpy, 0, 1, 2, 3);
  EXPECT_EQ(xf::g_no_cache, off);
}

TEST(CacheSwitch, OffMeansEveryCallGoesToTheServer) {
  if (!std::getenv("EXPECT_NO_CACHE") || std::atoi(std::getenv("EXPECT_NO_CACHE")) != 1)
    GTEST_SKIP() << "run by CTest with PEVRA_NO_CACHE=1";
  Display* dpy = XvfbEnvironment::display();
  Counts before = Counts::now();
  XFontStruct* font = xf::load_font_cached(dpy, kFixedFont);
  ASSERT_NE(font, nullptr);
  EXPECT_NE(xf::load_font_cached(dpy, kFixedFont), nullptr);
  EXPECT_EQ(xf::text_width_cached(font, "abc"), xf::text_width_cached(font, "abc"));
  EXPECT_EQ(xf::alloc_color_cached(dpy, 0, 9, 9, 9), xf::alloc_color_cached(dpy, 0, 9, 9, 9));
  Counts d = Counts::now().since(before);
  EXPECT_EQ(d.font_hits, 0);
  EXPECT_EQ(d.font_misses, 2);
  EXPECT_EQ(d.text_hits + d.text_misses, 0);
  EXPECT_EQ(d.color_hits, 0);
  EXPECT_EQ(d.color_misses, 2);
  EXPECT_TRUE(xf::g_font_cache.empty());
}

}  // namespace
