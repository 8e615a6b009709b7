// Fonts and text: how X font names become GDI fonts, the metrics handed
// back, widths measured through GDI, and text drawn on its baseline.
#include "win32_test.h"

// The GDI font behind a Font id: what the layer asked Windows for. Which
// face Windows (or Wine) then finds for it is the platform's business.
#include "x11_win32_impl.h"

#include <algorithm>
#include <climits>

namespace {

// A negative height is a character height, a positive one a cell height
// (with a width: the fixed face's cell).
struct Asked {
  std::wstring face;
  // A width of 0 leaves GDI to choose one that suits the height.
  LONG height, width, weight;
  bool italic;
  BYTE pitch_and_family;
  bool operator==(const Asked& o) const {
    return face == o.face && height == o.height && width == o.width && weight == o.weight &&
           italic == o.italic && pitch_and_family == o.pitch_and_family;
  }
};

// Lets a failed EXPECT_EQ print both fonts readably. Face names are narrowed one character at a
// time, which is enough for the plain ASCII names used here. The byte is widened to int so that it
// prints as a number, and std::dec puts the stream back for later output.
std::ostream& operator<<(std::ostream& os, const Asked& a) {
  return os << std::string(a.face.begin(), a.face.end()) << " " << a.height << " by " << a.width
            << " weight "
            << a.weight << (a.italic ? " italic" : " upright") << " pitch 0x" << std::hex
            << int{a.pitch_and_family} << std::dec;
}

// Looks the id up in the layer's own table and gives null once the font is freed. The layer still
// owns the handle, so callers must not delete it.
HFONT hfont_of(const XFontStruct* font) {
  auto it = x11_win32::layer().fonts.find(font->fid);
  return it == x11_win32::layer().fonts.end() ? nullptr : it->second.hfont;
}

// GetObjectW returns the attributes the font was created with, not those of the face that was
// matched, so the comparison does not depend on which fonts are installed.
Asked asked_for(const XFontStruct* font) {
  LOGFONTW lf = {};
  GetObjectW(hfont_of(font), sizeof lf, &lf);
  return {lf.lfFaceName, lf.lfHeight, lf.lfWidth, lf.lfWeight, lf.lfItalic != 0,
          lf.lfPitchAndFamily};
}

// The fixed face asks for X's misc-fixed cell: 7 by 13 for 13 pixels.
const Asked kFixed13 = {L"Consolas", 13, 7, FW_NORMAL, false, FIXED_PITCH | FF_MODERN};
const Asked kSans13 = {L"Tahoma", -13, 0, FW_NORMAL, false, VARIABLE_PITCH | FF_SWISS};

// Takes the height as a negative number for both faces. For the fixed face it is turned into a
// positive cell height with half of it, rounded up, as the width: -13 gives 13 by 7, -12 gives 12
// by 6 and -20 gives 20 by 10. The sans face keeps the negative height and width 0.
Asked with(Asked a, LONG height, LONG weight = FW_NORMAL, bool italic = false) {
  const bool cell = a.height > 0;
  a.height = cell ? -height : height;
  a.width = cell ? (-height + 1) / 2 : 0;
  a.weight = weight;
  a.italic = italic;
  return a;
}

// GDI's own answers for the font, through a DC of the test's.
struct Measured {
  TEXTMETRICW metrics;
  int width_of_m;
};

// Measures UTF-16 units, so a surrogate pair counts as two in the length passed. The old font is
// selected back before the DC goes, so the layer's font is not left selected and can still be
// deleted.
int gdi_width(HFONT font, const std::wstring& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size = {};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  return size.cx;
}

Measured measure(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  Measured m = {};
  GetTextMetricsW(dc, &m.metrics);
  SelectObject(dc, old);
  DeleteDC(dc);
  m.width_of_m = gdi_width(font, L"M");
  return m;
}

// Fixture that keeps a list of the fonts a test has loaded and frees the rest at the end. A test
// that frees a font itself must take it off the list first.
class FontTest : public LayerTest {
 protected:
  // The fonts go before the base class tears down, because XFreeFont still needs the display.
  void TearDown() override {
    for (XFontStruct* f : loaded_) XFreeFont(dpy(), f);
    LayerTest::TearDown();
  }
  // A failed load is reported here but still returned as null, since a fatal assertion cannot be
  // used in a function that returns a value. Callers therefore assert again before using the
  // pointer.
  XFontStruct* load(const char* name) {
    XFontStruct* f = XLoadQueryFont(dpy(), name);
    EXPECT_NE(f, nullptr) << (name ? name : "(null)");
    if (f) loaded_.push_back(f);
    return f;
  }
  // The font must be in the list: erasing the end iterator is undefined. Skipping this call before
  // a manual free would make TearDown free the font twice.
  void forget(XFontStruct* f) { loaded_.erase(std::find(loaded_.begin(), loaded_.end(), f)); }
  std::vector<XFontStruct*> loaded_;
};

// Names with no recognised fixed-pitch word fall back to the sans face, and case does not matter.
// Splitting at the dashes, with the empty part before the first as field 0, puts the pixel size in
// field 7. A size that is missing, zero, not a number or too large becomes 13, while "16pt" is
// read as 16.
TEST_F(FontTest, NamesChooseFaceHeightWeightAndSlant) {
  const struct {
    const char* name;
    Asked asked;
  } cases[] = {
      {nullptr, kFixed13},
      {"fixed", kFixed13},
      {"-misc-fixed-medium-r-normal--13-*", kFixed13},
      {"helvetica", kSans13},
      {"-adobe-helvetica-bold-r-normal--18-*", with(kSans13, -18, FW_BOLD)},
      // Only "-i-", "italic" and "oblique" slant; XLFD's "o" is not read.
      {"-adobe-courier-medium-o-normal--12-*", with(kFixed13, -12)},
      {"-misc-fixed-medium-i-normal--20-*", with(kFixed13, -20, FW_NORMAL, true)},
      {"Bold Italic Courier", with(kFixed13, -13, FW_BOLD, true)},
      {"DejaVu Sans Mono Oblique", with(kFixed13, -13, FW_NORMAL, true)},
      {"-B&H-LucidaTypewriter-DemiBold-R-Normal-Sans-14-*", with(kSans13, -14, FW_BOLD)},
      {"-*-*-*-*-*-*-*-*", kSans13},  // a pixel size of "*"
      {"-*-helvetica-*-*-*-*-0-*", kSans13},
      {"-*-helvetica-*-*-*--15", with(kSans13, -15)},      // just 8 fields
      {"-*-helvetica-*-*-*-15", kSans13},                  // 7 fields: no pixel size
      {"-*-helvetica-*-*-*---15", kSans13},                // field 7 empty
      {"-*-helvetica-*-*-*--16pt-*", with(kSans13, -16)},  // leading digits
      {"-*-helvetica-*-*-*--99999999999-*", kSans13},      // beyond an int
      {"", kSans13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    XFontStruct* f = load(c.name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(asked_for(f), c.asked);
  }
}

TEST_F(FontTest, StructCarriesGdiMetrics) {
  for (const char* name : {"fixed", "helvetica", "-adobe-helvetica-bold-r-normal--24-*"}) {
    SCOPED_TRACE(name);
    XFontStruct* f = load(name);
    ASSERT_NE(f, nullptr);
    // The expected values come from GDI at run time, so the test holds whichever face was matched.
    const Measured m = measure(hfont_of(f));
    EXPECT_EQ(f->min_char_or_byte2, 32u);
    EXPECT_EQ(f->max_char_or_byte2, 255u);
    const bool fixed = std::string(name) == "fixed";
    // The fixed face's cell is X's 13 pixels, however GDI rounded it.
    const int ascent = fixed ? 13 - m.metrics.tmDescent : m.metrics.tmAscent;
    // For the fixed face the ascent is what the descent leaves of 13: a descent of 3 would give
    // 10. Rows therefore stay 13 pixels high even if GDI's own ascent differs.
    EXPECT_EQ(f->ascent, ascent);
    EXPECT_EQ(f->descent, m.metrics.tmDescent);
    EXPECT_GT(f->ascent, 0);
    for (const XCharStruct* b : {&f->min_bounds, &f->max_bounds}) {
      EXPECT_EQ(b->ascent, ascent);
      EXPECT_EQ(b->descent, m.metrics.tmDescent);
      EXPECT_EQ(b->lbearing, 0);
      EXPECT_EQ(b->rbearing, 0);
    }
    if (fixed) {
      // The fixed face's cells are as wide as its "M", whatever GDI says.
      EXPECT_EQ(f->min_bounds.width, m.width_of_m);
      EXPECT_EQ(f->max_bounds.width, m.width_of_m);
    } else {
      // For the proportional face the lower bound is GDI's average width, not that of its
      // narrowest glyph.
      EXPECT_EQ(f->min_bounds.width, m.metrics.tmAveCharWidth);
      EXPECT_EQ(f->max_bounds.width, m.metrics.tmMaxCharWidth);
    }
    // With no per-character table, the width of a string has to come from XTextWidth.
    EXPECT_EQ(f->per_char, nullptr);
    EXPECT_EQ(f->n_properties, 0);
  }
}

TEST_F(FontTest, IdsCountOnAfterAFree) {
  XFontStruct* a = load("fixed");
  XFontStruct* b = load("fixed");  // the same name twice: two fonts
  XFontStruct* c = load("helvetica");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(b->fid, a->fid + 1);
  EXPECT_EQ(c->fid, b->fid + 1);
  // Copied before the free, after which the struct must not be read.
  const Font first = a->fid;
  forget(a);
  EXPECT_EQ(XFreeFont(dpy(), a), 1);
  EXPECT_EQ(x11_win32::layer().fonts.count(first), 0u);
  XFontStruct* d = load("fixed");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->fid, c->fid + 1) << "not the freed number";
  EXPECT_EQ(XFreeFont(dpy(), nullptr), 0);
  // This struct lives on the stack, so XFreeFont must not release the memory of a font whose id it
  // does not know.
  XFontStruct unknown = {};
  unknown.fid = 0xFFFFFF;
  EXPECT_EQ(XFreeFont(dpy(), &unknown), 1) << "an unknown id is no error";
}

// The id counter outlives the display, so an id kept from before the close cannot come to name a
// font loaded after it.
TEST_F(FontTest, CloseFreesFontsAndIdsCarryOn) {
  XFontStruct* a = load("fixed");
  ASSERT_NE(a, nullptr);
  const Font before = a->fid;
  // Without this, TearDown would free fonts that XCloseDisplay has already freed.
  loaded_.clear();  // the close frees them
  XCloseDisplay(dpy());
  EXPECT_TRUE(x11_win32::layer().fonts.empty());
  XOpenDisplay(nullptr);
  XFontStruct* b = load("fixed");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->fid, before + 1);
}

TEST_F(FontTest, TextWidthIsMeasuredThroughGdi) {
  for (const char* name : {"fixed", "helvetica", "-adobe-helvetica-bold-r-normal--24-*"}) {
    SCOPED_TRACE(name);
    XFontStruct* f = load(name);
    ASSERT_NE(f, nullptr);
    HFONT h = hfont_of(f);
    // Both sides measure with the same font handle, so the widths must agree exactly, not just
    // closely.
    EXPECT_EQ(XTextWidth(f, "Scan processes", 14), gdi_width(h, L"Scan processes"));
    EXPECT_GT(XTextWidth(f, "Scan processes", 14), XTextWidth(f, "Scan", 4));
    EXPECT_EQ(XTextWidth(f, "Scan processes", 4), gdi_width(h, L"Scan")) << "count bytes only";
    // UTF-8: three bytes, one character.
    EXPECT_EQ(XTextWidth(f, "\xE2\x86\x92", 3), gdi_width(h, L"\x2192"));
    // The nine bytes are 2 + 1 + 2 + 1 + 3 and become five UTF-16 units. The count passed to
    // XTextWidth is in bytes, while GDI counts units.
    EXPECT_EQ(XTextWidth(f, "\xC3\xA9t\xC3\xA9 \xE2\x86\x92", 9), gdi_width(h, L"\xE9t\xE9 \x2192"));
    // Beyond the basic plane: two UTF-16 units measured together.
    EXPECT_EQ(XTextWidth(f, "a\xF0\x9F\x98\x80", 5), gdi_width(h, L"a\xD83D\xDE00"));
    EXPECT_EQ(XTextWidth(f, "ab\0cd", 5), gdi_width(h, L"ab")) << "ends at a zero byte";
    // An empty or negative count, a null string and a null font all measure 0 rather than fail.
    EXPECT_EQ(XTextWidth(f, "abc", 0), 0);
    EXPECT_EQ(XTextWidth(f, "abc", -1), 0);
    EXPECT_EQ(XTextWidth(f, nullptr, 3), 0);
  }
  EXPECT_EQ(XTextWidth(nullptr, "abc", 3), 0);
}

// Text views lay out rows and columns by the fixed font's cell, so it is
// X's misc-fixed cell: 7 by 13 for 13 pixels, 10 by 20 for 20.
TEST_F(FontTest, FixedCellsAreXsMiscFixedCells) {
  const struct {
    const char* name;
    int width, height;
  } cases[] = {{"-misc-fixed-medium-r-normal--13-*", 7, 13},
               {"-misc-fixed-bold-r-normal--13-*", 7, 13},
               {"-misc-fixed-medium-r-normal--20-*", 10, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XFontStruct* f = load(c.name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ascent + f->descent, c.height);
    EXPECT_EQ(f->max_bounds.width, c.width);
    // Nine characters, spaces included, take 9 * 7 = 63 pixels at size 13 and 90 at size 20. Bold
    // has to keep the same 7-pixel cell or its columns would not line up with the medium ones.
    EXPECT_EQ(XTextWidth(f, "Top N: 10", 9), 9 * c.width);
  }
}

TEST_F(FontTest, WidthWithoutItsFontIsCountTimesTheWidestCell) {
  XFontStruct* f = load("helvetica");
  ASSERT_NE(f, nullptr);
  // The struct is copied because XFreeFont releases the original. The copy's id then finds no
  // font, which brings in the fallback of count times max_bounds.width.
  XFontStruct copy = *f;
  forget(f);
  XFreeFont(dpy(), f);
  EXPECT_EQ(XTextWidth(&copy, "abcd", 4), 4 * copy.max_bounds.width);
  // Changing the copy shows that the width is read from the struct passed in: 3 * 7 = 21.
  copy.max_bounds.width = 7;
  EXPECT_EQ(XTextWidth(&copy, "abc", 3), 21);
}

// Fixture for drawing in red on a white 120 by 40 window. The GC's background is green, a colour
// no test expects to see, so any painted background shows up at once.
class TextTest : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    font_ = load("fixed");
    ASSERT_NE(font_, nullptr);
    w_ = window(120, 40);
    g_ = ink(kRed);
    XSetFont(dpy(), g_, font_->fid);
    XSetBackground(dpy(), g_, kGreen);
  }
  // Rows and columns of every pixel that is no longer white.
  struct Ink {
    // The starting values let the first inked pixel set all four edges. A blank drawable keeps
    // them, so tests check pixels before they trust the edges.
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1, pixels = 0;
  };
  Ink inked(Drawable d) {
    Ink k;
    const std::vector<unsigned long> all = all_pixels(d);
    for (size_t i = 0; i < all.size(); ++i) {
      // The pixels come row by row, 120 to a row: index 3010 is x 10, y 25. The drawable must be
      // as wide as that for the sums to hold.
      const int x = static_cast<int>(i % 120), y = static_cast<int>(i / 120);
      // Any shade but pure white counts as ink, so smoothed glyph edges are included.
      if (all[i] == kWhite) continue;
      EXPECT_NE(all[i], kGreen) << "the background is never painted, at " << x << ", " << y;
      k.top = std::min(k.top, y);
      k.bottom = std::max(k.bottom, y);
      k.left = std::min(k.left, x);
      k.right = std::max(k.right, x);
      ++k.pixels;
    }
    return k;
  }
  std::vector<unsigned long> all_pixels(Drawable d) { return pixels(d, 0, 0, 120, 40); }
  static constexpr unsigned long kRed = 0xFF0000, kGreen = 0x00FF00;
  XFontStruct* font_ = nullptr;
  Window w_ = 0;
  GC g_ = nullptr;
};

TEST_F(TextTest, StringSitsOnItsBaselineInTheForeground) {
  ASSERT_EQ(XDrawString(dpy(), w_, g_, 10, 25, "MMM", 3), 1);
  const Ink k = inked(w_);
  ASSERT_GT(k.pixels, 0);
  EXPECT_LT(k.bottom, 25) << "an M ends above its baseline";
  // The baseline is y 25, so the letters may fill rows from 25 less the ascent down to 24. The
  // underscores further on must reach row 25 or below, which rules out a baseline set too high.
  EXPECT_GE(k.top, 25 - font_->ascent);
  EXPECT_GE(k.left, 10);
  EXPECT_LT(k.right, 10 + XTextWidth(font_, "MMM", 3));
  EXPECT_GT(count(w_, kRed), 0) << "drawn in the foreground";

  XClearWindow(dpy(), w_);
  XDrawString(dpy(), w_, g_, 10, 25, "___", 3);
  EXPECT_GE(inked(w_).bottom, 25) << "an underscore hangs below it";
}

TEST_F(TextTest, ImageStringDrawsTheSameWithoutABox) {
  const Window other = window(120, 40);
  ASSERT_EQ(XDrawString(dpy(), w_, g_, 5, 20, "Scan processes", 14), 1);
  ASSERT_EQ(XDrawImageString(dpy(), other, g_, 5, 20, "Scan processes", 14), 1);
  // Checked first because two blank windows would also compare equal.
  EXPECT_GT(inked(other).pixels, 0);
  EXPECT_EQ(all_pixels(other), all_pixels(w_));
}

TEST_F(TextTest, TextIsUtf8UpToItsLengthOrAZeroByte) {
  const Window other = window(120, 40);
  XDrawString(dpy(), w_, g_, 5, 20, "ab\0cd", 5);
  // The other window gets the same two letters by length alone, so equal pixels mean that nothing
  // after the zero byte was drawn.
  XDrawString(dpy(), other, g_, 5, 20, "abcd", 2);
  EXPECT_EQ(all_pixels(w_), all_pixels(other));
  // Both windows are wiped between the comparisons, so that each one sees only its own text.
  XClearWindow(dpy(), w_);
  XClearWindow(dpy(), other);
  // Half of a character is no character: it shows as U+FFFD.
  XDrawString(dpy(), w_, g_, 5, 20, "\xC3", 1);
  XDrawString(dpy(), other, g_, 5, 20, "\xEF\xBF\xBD", 3);
  EXPECT_EQ(all_pixels(w_), all_pixels(other));
  XClearWindow(dpy(), w_);
  XClearWindow(dpy(), other);
  XDrawString(dpy(), w_, g_, 5, 20, "\xC3\xA9", 2);  // é
  XDrawString(dpy(), other, g_, 5, 20, "e", 1);
  EXPECT_GT(inked(w_).pixels, 0);
  EXPECT_NE(all_pixels(w_), all_pixels(other)) << "two bytes, one accented letter";
  // An empty string succeeds with 1, while a null one returns 0.
  EXPECT_EQ(XDrawString(dpy(), w_, g_, 5, 20, "", 0), 1);
}

TEST_F(TextTest, NothingIsDrawnWithoutAStringOrADrawable) {
  EXPECT_EQ(XDrawString(dpy(), w_, g_, 5, 20, nullptr, 3), 0);
  EXPECT_EQ(XDrawImageString(dpy(), w_, g_, 5, 20, nullptr, 3), 0);
  // Neither 99 nor 0 names a drawable here, so both calls return 0. The check on w_ then shows
  // that no failed call drew there instead.
  EXPECT_EQ(XDrawString(dpy(), 99, g_, 5, 20, "abc", 3), 0);
  EXPECT_EQ(XDrawImageString(dpy(), 0, g_, 5, 20, "abc", 3), 0);
  EXPECT_EQ(inked(w_).pixels, 0);
  EXPECT_EQ(XDrawString(dpy(), w_, nullptr, 5, 20, "abc", 3), 1) << "the default GC";
  EXPECT_GT(count(w_, kBlack), 0);
}

TEST_F(TextTest, TextIsClippedLikeEveryPrimitive) {
  XRectangle left_half = {0, 0, 60, 40};
  XSetClipRectangles(dpy(), g_, 0, 0, &left_half, 1, Unsorted);
  // Eight cells of 7 pixels from x 40 would reach x 96. The clip ends before x 60, so the last
  // column that may hold ink is 59.
  XDrawString(dpy(), w_, g_, 40, 25, "MMMMMMMM", 8);
  const Ink k = inked(w_);
  ASSERT_GT(k.pixels, 0);
  EXPECT_LT(k.right, 60);
}

}  // namespace
