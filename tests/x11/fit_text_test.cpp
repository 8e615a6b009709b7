// Shortening captions to a width, on the real fixed font and without a font.
// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include "caches.h"
#include "styles.h"
#include "x_test.h"

namespace {

class FitTextTest : public XTest {};

TEST(FitTextNoFont, EightPixelsPerByte) {
  SStyle none;  // no font
  EXPECT_EQ(xf::fit_text(none, "Show example data", 0), "");
  EXPECT_EQ(xf::fit_text(none, "Show example data", -3), "");
  EXPECT_EQ(xf::fit_text(none, "Show example data", 136), "Show example data");
  EXPECT_EQ(xf::fit_text(none, "Show example data", 60), "Show...");  // 56 px; 64 would not fit
  EXPECT_EQ(xf::fit_text(none, "Show example data", 24), "...");
  EXPECT_EQ(xf::fit_text(none, "Show example data", 20), "Sh");  // not even "..." fits
  EXPECT_EQ(xf::fit_text(none, "Show example data", 7), "");
  EXPECT_EQ(xf::fit_text(none, "", 10), "");
}

// The fixed font's cells are 6 or 7 pixels wide depending on the server's
// fonts, so the expectations come from measured widths.
TEST_F(FitTextTest, FixedFont) {
  SStyle style;
  style.font = xf::load_font_cached(dpy(), kFixedFont);
  ASSERT_NE(style.font, nullptr);
  auto width = [&](const std::string& s) {
    return XTextWidth(style.font, s.data(), static_cast<int>(s.size()));
  };
  const std::string text = "Most open file descriptors";
  const int ellipsis = width("...");
  EXPECT_EQ(xf::fit_text(style, text, width(text)), text);
  for (int max = 1; max < width(text); ++max) {
    std::string fitted = xf::fit_text(style, text, max);
    if (max < ellipsis) {
      size_t keep = 0;
      while (keep < text.size() && width(text.substr(0, keep + 1)) <= max) ++keep;
      EXPECT_EQ(fitted, text.substr(0, keep)) << max;
    } else {
      ASSERT_GE(fitted.size(), 3u) << max;
      std::string head = fitted.substr(0, fitted.size() - 3);
      EXPECT_EQ(fitted.substr(head.size()), "...") << max;
      EXPECT_EQ(text.compare(0, head.size(), head), 0) << max;
      EXPECT_LE(width(fitted), max) << max;
      EXPECT_GT(width(text.substr(0, head.size() + 1) + "..."), max) << "one byte more would fit";
    }
  }
}

}  // namespace
