// Font, text-width and colour caches on a real X server: what they count,
// what they keep, and that a hit never talks to the server.
// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include "caches.h"

#include <algorithm>
#include <cstdlib>
#include <string>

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

// The width map is bounded by its entries and by its keys' bytes, so that
// measuring many texts, or every prefix of a long one, keeps memory flat.
TEST_F(CachesTest, WidthMapIsEmptiedPastItsEntryBound) {
  XFontStruct* font = xf::load_font_cached(dpy(), kFixedFont);
  ASSERT_NE(font, nullptr);
  xf::g_text_widths = {};
  for (int i = 0; i < 8193; ++i) xf::text_width_cached(font, "text " + std::to_string(i));
  EXPECT_EQ(xf::g_text_widths.widths.size(), 8193u) << "all 8193 entries are kept";
  const int hits = xf::g_cache_counts.text_hits;
  xf::text_width_cached(font, "text 0");
  EXPECT_EQ(xf::g_cache_counts.text_hits, hits + 1);

  xf::text_width_cached(font, "one more");  // past the bound: the map is emptied first
  EXPECT_EQ(xf::g_text_widths.widths.size(), 1u);
  EXPECT_EQ(xf::g_text_widths.key_bytes, xf::g_text_widths.widths.begin()->first.size());
  const xf::CacheCounts before = xf::g_cache_counts;
  xf::text_width_cached(font, "one more");
  EXPECT_EQ(xf::g_cache_counts.text_hits, before.text_hits + 1);  // the newest entry survived
}

TEST_F(CachesTest, WidthMapIsEmptiedPastAMegabyteOfKeys) {
  XFontStruct* font = xf::load_font_cached(dpy(), kFixedFont);
  ASSERT_NE(font, nullptr);
  xf::g_text_widths = {};
  // 4,200 distinct texts of 256 bytes: about 1.1 MB of keys, fewer than
  // 8193 entries.
  size_t most = 0;
  int restarts = 0;
  for (int i = 0; i < 4200; ++i) {
    std::string text = std::to_string(i);
    text.resize(256, '.');
    const size_t before = xf::g_text_widths.widths.size();
    EXPECT_EQ(xf::text_width_cached(font, text), XTextWidth(font, text.data(), 256));
    if (xf::g_text_widths.widths.size() < before) ++restarts;
    most = std::max(most, xf::g_text_widths.key_bytes);
    ASSERT_LE(xf::g_text_widths.key_bytes, size_t{1} << 20) << i;
  }
  EXPECT_EQ(restarts, 1);
  EXPECT_GT(most, (size_t{1} << 20) - 300) << "the map fills up to the bound";
}

TEST_F(CachesTest, PrefixesOfALongTextKeepOnlyTheShortOnes) {
  // What the entry measures while 1,600 characters are typed into it.
  XFontStruct* font = xf::load_font_cached(dpy(), kFixedFont);
  ASSERT_NE(font, nullptr);
  xf::g_text_widths = {};
  const std::string text(1600, 'M');
  const int cw = XTextWidth(font, "M", 1);  // a fixed-width font
  for (size_t n = 1; n <= text.size(); ++n)
    ASSERT_EQ(xf::text_width_cached(font, text.substr(0, n)), cw * static_cast<int>(n)) << n;
  EXPECT_EQ(xf::g_text_widths.widths.size(), 256u);
  EXPECT_LT(xf::g_text_widths.key_bytes, size_t{40000});  // not the 1.3 MB of every prefix
  // Measured again, the long ones are still right.
  EXPECT_EQ(xf::text_width_cached(font, text), cw * 1600);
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
