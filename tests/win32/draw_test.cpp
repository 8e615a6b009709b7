// Drawing primitives, checked pixel by pixel in the back buffer: black on
// white with the default GC unless a case says otherwise.
#include "win32_test.h"

namespace {

// GoogleTest builds a new fixture for each test, so a test starts on its own 48 by 48 window and
// needs clear() only between its own drawings.
class DrawTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    w_ = window(48, 48);
  }
  void clear() { XClearWindow(dpy(), w_); }
  Window w_ = 0;
};

TEST_F(DrawTest, RectangleOutlinesOnePixelMoreThanFills) {
  // The outline covers x 0 to 10 and y 0 to 5, which is 11 by 6 pixels. The 12 by 7 view adds one
  // column and one row to show that nothing is drawn past them.
  ASSERT_EQ(XDrawRectangle(dpy(), w_, gc(), 0, 0, 10, 5), 1);
  EXPECT_EQ(art(w_, 0, 0, 12, 7), (Art{
                                      "###########.",
                                      "#.........#.",
                                      "#.........#.",
                                      "#.........#.",
                                      "#.........#.",
                                      "###########.",
                                      "............",
                                  }));
  clear();
  ASSERT_EQ(XFillRectangle(dpy(), w_, gc(), 0, 0, 10, 5), 1);
  EXPECT_EQ(art(w_, 0, 0, 12, 7), (Art{
                                      "##########..",
                                      "##########..",
                                      "##########..",
                                      "##########..",
                                      "##########..",
                                      "............",
                                      "............",
                                  }));
  // Counts over the whole window, so a stray pixel outside the 12 by 7 view would also fail: 10 *
  // 5 = 50.
  EXPECT_EQ(count(w_), 50);
}

TEST_F(DrawTest, RectangleListsDrawEveryElement) {
  // The sizes are chosen for their edge cases. As outlines, the first becomes 3 by 2 with no
  // interior, and the second, of width 0, a vertical line of 3 pixels. As fills, the first sets 2
  // pixels and the second none.
  XRectangle rects[] = {{1, 1, 2, 1}, {6, 0, 0, 2}};
  EXPECT_EQ(XDrawRectangles(dpy(), w_, gc(), rects, 2), 1);
  EXPECT_EQ(art(w_, 0, 0, 8, 4), (Art{
                                     "......#.",
                                     ".###..#.",
                                     ".###..#.",
                                     "........",
                                 }));
  clear();
  EXPECT_EQ(XFillRectangles(dpy(), w_, gc(), rects, 2), 1);
  EXPECT_EQ(art(w_, 0, 0, 8, 4), (Art{
                                     "........",
                                     ".##.....",
                                     "........",
                                     "........",
                                 }));
  // 99 is not an id this test got from window(), yet the call must still return 1.
  EXPECT_EQ(XFillRectangles(dpy(), 99, gc(), rects, 2), 1) << "the list forms always report 1";
}

TEST_F(DrawTest, LinesIncludeTheirEndPoint) {
  ASSERT_EQ(XDrawLine(dpy(), w_, gc(), 0, 0, 5, 0), 1);
  ASSERT_EQ(XDrawLine(dpy(), w_, gc(), 1, 2, 1, 4), 1);
  // Runs up and to the left, so the end point (5, 2) is checked for a line whose coordinates fall
  // as well as for the rising ones above.
  ASSERT_EQ(XDrawLine(dpy(), w_, gc(), 7, 4, 5, 2), 1);
  EXPECT_EQ(art(w_, 0, 0, 9, 6), (Art{
                                     "######...",
                                     ".........",
                                     ".#...#...",
                                     ".#....#..",
                                     ".#.....#.",
                                     ".........",
                                 }));
}

// Double dashes go through GDI's pen (on-off dashes along an axis take X's
// pixels, xlike_pixels_test.cpp).
TEST_F(DrawTest, DoubleDashedLinesHaveGapsButKeepTheirEnd) {
  clear();
  GC g = ink(kBlack);
  XSetLineAttributes(dpy(), g, 1, LineDoubleDash, CapButt, JoinMiter);
  ASSERT_EQ(XDrawLine(dpy(), w_, g, 0, 0, 40, 0), 1);
  // A line from 0 to 40 has 41 pixels, so row.back() is the end point x = 40. The dash lengths are
  // left open: only both ends and at least one gap are required.
  const std::string row = art(w_, 0, 0, 41, 1)[0];
  EXPECT_EQ(row.front(), '#');
  EXPECT_EQ(row.back(), '#');
  EXPECT_NE(row.find('.'), std::string::npos) << row;
}

// The end pixel is combined like the rest of the line, once: a second xor
// line restores everything, as in X.
TEST_F(DrawTest, XorLinesCancelOut) {
  const Window black = window(8, 1, kBlack);
  GC g = ink(0x00FF00);
  XSetFunction(dpy(), g, GXxor);
  XDrawLine(dpy(), black, g, 0, 0, 5, 0);
  // Black xor 0x00FF00 gives 0x00FF00, shown here as '#'. Were the end pixel combined twice, x = 5
  // would be black again and the row would read "#####...".
  EXPECT_EQ(art(black, 0, 0, 8, 1, 0x00FF00), (Art{"######.."}));
  XDrawLine(dpy(), black, g, 0, 0, 5, 0);
  EXPECT_EQ(count(black, kBlack), 8);
}

// Raster functions act on lines, their end pixel and points alike; filled
// rectangles are written plainly.
TEST_F(DrawTest, RasterFunctionsActOnThePen) {
  // The two colours differ enough to tell the functions apart: xor gives 0x339999 and invert
  // 0xCC9966. A true GXand would give 0x006600, so expecting fg in that case does prove a copy.
  const unsigned long under = 0x336699, fg = 0x00FF00;
  struct Case {
    int function;
    unsigned long drawn;
  } cases[] = {
      {GXcopy, fg},      {GXxor, under ^ fg},           {GXclear, 0x000000},
      {GXset, 0xFFFFFF}, {GXinvert, ~under & 0xFFFFFF}, {GXnoop, under},
      {GXand, fg},  // not mapped: copies
  };
  const Window target = window(12, 3, under);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    // Restores the background colour `under`, which the functions combine with. Without this, each
    // case would start from the previous case's result.
    XClearWindow(dpy(), target);
    GC g = ink(fg);
    XSetFunction(dpy(), g, c.function);
    // Each primitive has its own row: the line row 0, the point row 1 and the rectangle row 2, so
    // no result is combined with another.
    XDrawLine(dpy(), target, g, 0, 0, 10, 0);
    XDrawPoint(dpy(), target, g, 0, 1);
    XFillRectangle(dpy(), target, g, 0, 2, 3, 1);
    EXPECT_EQ(pixel(target, 5, 0), c.drawn);
    EXPECT_EQ(pixel(target, 10, 0), c.drawn);
    EXPECT_EQ(pixel(target, 0, 1), c.drawn);
    EXPECT_EQ(pixel(target, 1, 2), fg);
    XFreeGC(dpy(), g);
  }
}

TEST_F(DrawTest, PointListsMayBeRelative) {
  // Each point after the first is an offset from the one before: (10,10), (11,10), (12,10),
  // (10,12). The view below starts at (9, 9), so the first lands in its second row and column.
  XPoint relative[] = {{10, 10}, {1, 0}, {1, 0}, {-2, 2}};
  EXPECT_EQ(XDrawPoints(dpy(), w_, gc(), relative, 4, CoordModePrevious), 1);
  EXPECT_EQ(art(w_, 9, 9, 5, 4), (Art{
                                     ".....",
                                     ".###.",
                                     ".....",
                                     ".#...",
                                 }));
  clear();
  // The same first two points as above, but here (1, 0) is a window position and not a step to
  // (11, 10).
  XPoint absolute[] = {{10, 10}, {1, 0}};
  XDrawPoints(dpy(), w_, gc(), absolute, 2, CoordModeOrigin);
  EXPECT_EQ(pixel(w_, 10, 10), kBlack);
  EXPECT_EQ(pixel(w_, 1, 0), kBlack);
  EXPECT_EQ(count(w_), 2);
}

TEST_F(DrawTest, PolylinesAndPolygons) {
  XPoint path[] = {{1, 1}, {4, 0}, {0, 3}};  // relative: (1,1) (5,1) (5,4)
  ASSERT_EQ(XDrawLines(dpy(), w_, gc(), path, 3, CoordModePrevious), 1);
  EXPECT_EQ(art(w_, 0, 0, 7, 6), (Art{
                                     ".......",
                                     ".#####.",
                                     ".....#.",
                                     ".....#.",
                                     ".....#.",
                                     ".......",
                                 }));
  clear();
  // The long side lies on x + y = 14, so (4, 4) is inside and (10, 10) is well beyond it.
  XPoint triangle[] = {{2, 2}, {12, 2}, {2, 12}};
  ASSERT_EQ(XFillPolygon(dpy(), w_, gc(), triangle, 3, Convex, CoordModeOrigin), 1);
  EXPECT_EQ(pixel(w_, 4, 4), kBlack);
  EXPECT_EQ(pixel(w_, 2, 2), kBlack) << "outlined with the pen";
  EXPECT_EQ(pixel(w_, 10, 10), kWhite);
  EXPECT_EQ(pixel(w_, 1, 1), kWhite);

  clear();
  // Too few points, one for a line or two for a polygon, must return 0 and leave the window
  // untouched.
  EXPECT_EQ(XDrawLines(dpy(), w_, gc(), path, 1, CoordModeOrigin), 0);
  EXPECT_EQ(XFillPolygon(dpy(), w_, gc(), triangle, 2, Convex, CoordModeOrigin), 0);
  EXPECT_EQ(count(w_), 0);
}

// Which pixels of a 41 by 41 box an arc or a filled arc sets, by quarter
// around the centre (20, 20); a pixel on an axis counts for both sides.
struct Quarters {
  // The order is counterclockwise from three o'clock, and the case table fills the fields by
  // position, so reordering them would change what the cases expect.
  bool upper_right, upper_left, lower_left, lower_right;
  bool operator==(const Quarters& o) const {
    return upper_right == o.upper_right && upper_left == o.upper_left &&
           lower_left == o.lower_left && lower_right == o.lower_right;
  }
};

class ArcTest : public DrawTest {
 protected:
  // Pixels in columns or rows 19 to 21 set no flag, so an arc end that spills one pixel over an
  // axis does not mark the next quarter. For example, (21, 0) is ignored, while (22, 18) sets
  // upper_right.
  Quarters quarters() {
    Quarters q = {false, false, false, false};
    const Art rows = art(w_, 0, 0, 41, 41);
    for (int y = 0; y < 41; ++y)
      for (int x = 0; x < 41; ++x) {
        if (rows[y][x] != '#') continue;
        // One pixel of slack around the axes for the rounding of the ends.
        if (x > 21 && y < 19) q.upper_right = true;
        if (x < 19 && y < 19) q.upper_left = true;
        if (x < 19 && y > 21) q.lower_left = true;
        if (x > 21 && y > 21) q.lower_right = true;
      }
    return q;
  }
};

TEST_F(ArcTest, ArcsRunCounterClockwiseFromThreeOClock) {
  // X measures angles in 64ths of a degree, positive counterclockwise. For example, {2 * quarter,
  // -3 * quarter} starts at nine o'clock and runs clockwise over the top to six o'clock, missing
  // only the lower left.
  const int quarter = 90 * 64;
  struct Case {
    int angle1, angle2;
    Quarters q;
  } cases[] = {
      {0, quarter, {true, false, false, false}},
      {0, -quarter, {false, false, false, true}},
      {quarter, quarter, {false, true, false, false}},
      {-quarter, -quarter, {false, false, true, false}},
      {-quarter, quarter, {false, false, false, true}},
      {0, 2 * quarter, {true, true, false, false}},
      {2 * quarter, -3 * quarter, {true, true, false, true}},
      {0, 4 * quarter, {true, true, true, true}},
      {quarter, -4 * quarter, {true, true, true, true}},
      {0, 5 * quarter, {true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle1 << " " << c.angle2);
    clear();
    ASSERT_EQ(XDrawArc(dpy(), w_, gc(), 0, 0, 40, 40, c.angle1, c.angle2), 1);
    EXPECT_EQ(quarters(), c.q);
    EXPECT_EQ(pixel(w_, 20, 20), kWhite) << "an outline only";
  }
}

TEST_F(ArcTest, FullTurnsDrawTheWholeEllipse) {
  XDrawArc(dpy(), w_, gc(), 0, 0, 40, 40, 0, 360 * 64);
  // One pixel larger than the 41 by 41 ellipse, so row 41 can be checked to stay empty.
  const Art whole = art(w_, 0, 0, 42, 42);
  EXPECT_EQ(whole[0][20], '#');
  EXPECT_EQ(whole[40][20], '#');
  EXPECT_EQ(whole[20][0], '#');
  EXPECT_EQ(whole[20][40], '#') << "the box is width + 1 by height + 1";
  EXPECT_EQ(whole[41][20], '.');
  // Extents beyond a full turn must be cut to one, not wrapped: 400 degrees taken modulo 360 would
  // draw only 40. Starting at 45 degrees shows that the start does not change a full ellipse.
  for (int angle2 : {-360 * 64, 400 * 64, -500 * 64}) {
    clear();
    XDrawArc(dpy(), w_, gc(), 0, 0, 40, 40, 45 * 64, angle2);
    EXPECT_EQ(art(w_, 0, 0, 42, 42), whole) << angle2;
  }
}

// Ends that round to the same or neighbouring pixels: GDI alone would draw
// the whole ellipse for these.
TEST_F(ArcTest, TinyArcsStayTiny) {
  XDrawArc(dpy(), w_, gc(), 0, 0, 40, 40, 0, 360 * 64);
  const int whole = count(w_);
  // The step is 967 units, about 15.1 degrees, so the 48 starts fall on and between whole degrees.
  // The extents are 1/64 of a degree and one degree; at radius 20 even the larger spans only about
  // 0.35 pixel.
  for (int angle1 = -360 * 64; angle1 < 360 * 64; angle1 += 15 * 64 + 7)
    for (int angle2 : {1, -1, 64, -64}) {
      SCOPED_TRACE(testing::Message() << angle1 << " " << angle2);
      clear();
      XDrawArc(dpy(), w_, gc(), 0, 0, 40, 40, angle1, angle2);
      EXPECT_LT(count(w_), 8);
      clear();
      XFillArc(dpy(), w_, gc(), 0, 0, 40, 40, angle1, angle2);
      // `whole` counts the outline only, a much stricter limit than the disc's area of about 1250
      // pixels.
      EXPECT_LT(count(w_), whole) << "a sliver, not the disc";
    }
}

// X's thin arc of no extent is the one pixel where its angle cuts the
// outline; a wide one and a fill cover nothing.
TEST_F(ArcTest, EmptyArcsDrawAtMostTheirPixel) {
  EXPECT_EQ(XDrawArc(dpy(), w_, gc(), 0, 0, 40, 40, 30 * 64, 0), 1);
  EXPECT_EQ(count(w_), 1);
  // The exact point at 30 degrees is about (37.3, 10), so the expected pixel is not simply that
  // point rounded.
  EXPECT_EQ(pixel(w_, 38, 11), kBlack);
  clear();
  GC wide = ink(kBlack);
  XSetLineAttributes(dpy(), wide, 3, LineSolid, CapButt, JoinMiter);
  EXPECT_EQ(XDrawArc(dpy(), w_, wide, 0, 0, 40, 40, 30 * 64, 0), 1);
  // There is no clear between the wide arc and this fill, so the one count below covers both.
  EXPECT_EQ(XFillArc(dpy(), w_, gc(), 0, 0, 40, 40, 30 * 64, 0), 1);
  EXPECT_EQ(count(w_), 0);
}

TEST_F(ArcTest, FilledArcsArePieSlicesOrChords) {
  ASSERT_EQ(XFillArc(dpy(), w_, gc(), 0, 0, 40, 40, 0, 90 * 64), 1);
  EXPECT_EQ(pixel(w_, 22, 18), kBlack) << "a pie slice reaches the centre";
  EXPECT_EQ(pixel(w_, 34, 6), kBlack);
  EXPECT_EQ(pixel(w_, 10, 30), kWhite);

  clear();
  GC chord = ink(kBlack);
  XGCValues v;
  // Only arc_mode is set; the GCArcMode mask keeps XChangeGC from reading the other fields of v.
  v.arc_mode = ArcChord;
  XChangeGC(dpy(), chord, GCArcMode, &v);
  ASSERT_EQ(XFillArc(dpy(), w_, chord, 0, 0, 40, 40, 0, 90 * 64), 1);
  // The chord joins (40, 20) and (20, 0), the line x - y = 20. Here x - y is 4, on the centre's
  // side, while (34, 6) gives 28 and lies between chord and curve.
  EXPECT_EQ(pixel(w_, 22, 18), kWhite) << "a chord stops at the line between the ends";
  EXPECT_EQ(pixel(w_, 34, 6), kBlack);

  clear();
  // The ends coincide in a full turn, so there is no chord to cut along and the whole disc must be
  // filled even in chord mode.
  XFillArc(dpy(), w_, chord, 0, 0, 40, 40, 0, -360 * 64);
  EXPECT_EQ(pixel(w_, 20, 20), kBlack) << "a full turn fills the whole ellipse";
  EXPECT_EQ(pixel(w_, 10, 30), kBlack);
}

TEST_F(DrawTest, WideLinesUseAGeometricPen) {
  GC g = ink(kBlack);
  XSetLineAttributes(dpy(), g, 3, LineSolid, CapButt, JoinMiter);
  XDrawLine(dpy(), w_, g, 2, 5, 12, 5);
  // A column through the middle of the line, away from its caps: width 3 centred on y = 5 covers
  // rows 4 to 6, with a white row on either side.
  EXPECT_EQ(art(w_, 6, 3, 1, 5), (Art{".", "#", "#", "#", "."}));
  clear();
  XSetLineAttributes(dpy(), g, 0, LineSolid, CapRound, JoinRound);
  XDrawLine(dpy(), w_, g, 2, 5, 12, 5);
  EXPECT_EQ(art(w_, 6, 4, 1, 3), (Art{".", "#", "."})) << "width 0 draws one pixel wide";
  // The end point must be drawn at width 0 too.
  EXPECT_EQ(pixel(w_, 12, 5), kBlack);
}

}  // namespace
