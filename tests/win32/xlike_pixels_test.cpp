// Pixels as X draws them. Each fixture was taken from the native build:
// the same calls through the system's Xlib on Xvfb, read back with
// XGetImage ('#' for the ink). The layer's back buffer must match it pixel
// for pixel: outlines of the plain look, focus rings, rounded corners.
#include "win32_test.h"

namespace {

// Draws small shapes through Xlib calls and compares the pixels read back, as rows of '#' and '.',
// with expected pictures or with another drawing. A table pairs a drawing function with its
// picture, and the first test runs through it, giving each entry its own pixmap and GC. The other
// two tests reuse the helpers to check clipping, xor and the size at which thin arcs change. A GC
// keeps whatever the helpers set, so line width and arc mode carry over to later calls on the same
// GC, and the order of setting and drawing matters.
void lw(Display* dpy, GC g, int width) {
  XGCValues v;
  v.line_width = width;
  // The rest of v is uninitialised, so the mask must name just the field set above; another bit
  // would copy garbage into the GC.
  XChangeGC(dpy, g, GCLineWidth, &v);
}

// Makes XFillArc close an arc with a straight line between its two ends. A GC otherwise starts in
// pie mode, which joins both ends to the centre.
void chord(Display* dpy, GC g) {
  XGCValues v;
  v.arc_mode = ArcChord;
  XChangeGC(dpy, g, GCArcMode, &v);
}

// A rounded outline as the toolkit draws one: four sides and four quarter
// arcs of radius r.
void rounded(Display* dpy, Drawable d, GC g, int x, int y, int x2, int y2, int r) {
  // The sides stop r short of the corners, where the arcs take over. With corners 1,1 and 14,10
  // and r = 3, this side runs from x = 4 to x = 11.
  XDrawLine(dpy, d, g, x + r, y, x2 - r, y);
  XDrawLine(dpy, d, g, x2, y + r, x2, y2 - r);
  XDrawLine(dpy, d, g, x, y + r, x, y2 - r);
  XDrawLine(dpy, d, g, x + r, y2, x2 - r, y2);
  // Angles are in 64ths of a degree, counterclockwise from three o'clock, so this quarter goes
  // from the top to the left. The box is 2r across because an arc is given by its whole ellipse's
  // bounds, not by its centre.
  XDrawArc(dpy, d, g, x, y, 2 * r, 2 * r, 90 * 64, 90 * 64);
  // The box is placed back from the far corner: with x2 = 14 and r = 3 it starts at 8 and ends at
  // 14, on the right side's line.
  XDrawArc(dpy, d, g, x2 - 2 * r, y, 2 * r, 2 * r, 0, 90 * 64);
  XDrawArc(dpy, d, g, x, y2 - 2 * r, 2 * r, 2 * r, 180 * 64, 90 * 64);
  XDrawArc(dpy, d, g, x2 - 2 * r, y2 - 2 * r, 2 * r, 2 * r, 270 * 64, 90 * 64);
}

// One shape and its picture. `draw` is a plain function pointer, so its lambda can capture nothing
// and must work from its arguments. `native` needs `height` rows of `width` characters, as the
// whole vector is compared, and `what` labels a failure.
struct Fixture {
  const char* what;
  int width, height;
  void (*draw)(Display*, Drawable, GC);
  Art native;
};

const Fixture kFixtures[] = {
    {"a 2-pixel ring (the focus ring)",
     14, 10,
     [](Display* dpy, Drawable d, GC g) {
       // The pen reaches 1 to either side of the path. A pixel centre on a left or top edge counts
       // as inside, one on a right or bottom edge does not: the side at x = 2 covers columns 1 and
       // 2, the one at 2 + 9 = 11 covers 10 and 11.
       lw(dpy, g, 2); XDrawRectangle(dpy, d, g, 2, 2, 9, 5);
     },
     {
         "..............",
         ".###########..",
         ".###########..",
         ".##.......##..",
         ".##.......##..",
         ".##.......##..",
         ".###########..",
         ".###########..",
         "..............",
         "..............",
     }},
    {"a thin line: both end points",
     12, 6,
     [](Display* dpy, Drawable d, GC g) {
       // The line width stays at the GC's default of 0, which selects the thin-line rules. The
       // line steps along x, one pixel per column from 1 to 10, while y climbs by 3.
       XDrawLine(dpy, d, g, 1, 1, 10, 4);
     },
     {
         "............",
         ".##.........",
         "...###......",
         "......###...",
         ".........##.",
         "............",
     }},
    {"a thin dashed line: 4 pixels on, 4 off, counted along the line from its start",
     19, 7,
     [](Display* dpy, Drawable d, GC g) {
       // No dash list is set, so the default of 4 on and 4 off applies. Dashes are counted in
       // steps along x: 1 to 4 on, 5 to 8 off, 9 to 12 on, 13 to 16 off, and 17 starts the next
       // dash.
       XSetLineAttributes(dpy, g, 0, LineOnOffDash, CapButt, JoinMiter);
       XDrawLine(dpy, d, g, 1, 1, 17, 5);
     },
     {
         "...................",
         ".##................",
         "...##..............",
         ".........##........",
         "...........##......",
         ".................#.",
         "...................",
     }},
    {"wide dashed lines along the axes: each dash a wide line with the GC's caps",
     20, 14,
     [](Display* dpy, Drawable d, GC g) {
       XSetLineAttributes(dpy, g, 1, LineOnOffDash, CapButt, JoinMiter);
       // The third dash starts at 17 and is cut by the butt end at 18, which leaves pixel 17
       // alone.
       XDrawLine(dpy, d, g, 1, 1, 18, 1);
       XSetLineAttributes(dpy, g, 2, LineOnOffDash, CapButt, JoinMiter);
       // Drawn upwards, so the dashes count from the bottom: rows 11 to 8 are on, 7 to 4 off, and
       // row 3 holds what is left. Swapping the end points would give another picture.
       XDrawLine(dpy, d, g, 3, 12, 3, 3);
       XSetLineAttributes(dpy, g, 3, LineOnOffDash, CapRound, JoinMiter);
       // Round caps lengthen each dash by 1.5 at both ends. The dash from 7 to 11 covers 6 to 12
       // and the one from 15 to 18 covers 14 to 19, so the gap of 4 shrinks to the single column
       // 13.
       XDrawLine(dpy, d, g, 7, 5, 18, 5);
     },
     {
         "....................",
         ".####....####....#..",
         "....................",
         "..##................",
         "......#######.######",
         "......#######.######",
         "......#######.######",
         "....................",
         "..##................",
         "..##................",
         "..##................",
         "..##................",
         "....................",
         "....................",
     }},
    {"a 1-pixel wide line: butt caps end at the end point",
     12, 6,
     [](Display* dpy, Drawable d, GC g) {
       // Width 1 follows the wide-line rules and width 0 the thin ones. Against the thin line
       // between the same points, just pixel 10,4 is missing.
       lw(dpy, g, 1); XDrawLine(dpy, d, g, 1, 1, 10, 4);
     },
     {
         "............",
         ".##.........",
         "...###......",
         "......###...",
         ".........#..",
         "............",
     }},
    {"a 3-pixel line with round caps: a disc at each end point",
     16, 9,
     [](Display* dpy, Drawable d, GC g) {
       XSetLineAttributes(dpy, g, 3, LineSolid, CapRound, JoinMiter);
       // The discs are 3 across, so ink starts a row above the first point, at row 2, and ends a
       // row below the last, at row 7.
       XDrawLine(dpy, d, g, 3, 3, 12, 6);
     },
     {
         "................",
         "................",
         "..###...........",
         "..######........",
         "..#########.....",
         ".....#########..",
         "........######..",
         "...........###..",
         "................",
     }},
    {"an outline of the plain look: lines and quarter arcs",
     16, 12,
     [](Display* dpy, Drawable d, GC g) {
       lw(dpy, g, 1); rounded(dpy, d, g, 1, 1, 14, 10, 3);
     },
     {
         "................",
         "...##########...",
         "..#..........#..",
         ".#............#.",
         ".#............#.",
         ".#............#.",
         ".#............#.",
         ".#............#.",
         ".#............#.",
         "..#..........#..",
         "...##########...",
         "................",
     }},
    {"the same 2 pixels wide",
     16, 12,
     [](Display* dpy, Drawable d, GC g) {
       // The picture is lopsided because of the edge rule: the pen at y = 2 covers rows 1 and 2,
       // the one at y = 9 covers rows 8 and 9.
       lw(dpy, g, 2); rounded(dpy, d, g, 2, 2, 13, 9, 3);
     },
     {
         "................",
         ".....######.....",
         "...##########...",
         "..###......###..",
         "..##........##..",
         ".##.........##..",
         ".##.........##..",
         "..##........##..",
         "..############..",
         "...##########...",
         "................",
         "................",
     }},
    {"a rounded corner's quarter pie",
     10, 10,
     [](Display* dpy, Drawable d, GC g) {
       // The centre is 4,4. Its row and column lie on the pie's lower and right edges and are left
       // out, and pixels 1,3 and 3,1 are just beyond the radius of 3, so four pixels remain.
       XFillArc(dpy, d, g, 1, 1, 6, 6, 90 * 64, 90 * 64);
     },
     {
         "..........",
         "..........",
         "..##......",
         "..##......",
         "..........",
         "..........",
         "..........",
         "..........",
         "..........",
         "..........",
     }},
    {"a thin circle",
     12, 12,
     [](Display* dpy, Drawable d, GC g) {
       // A thin arc draws on both edges of its box, so a size of 8 covers 9 pixels, 1 to 9.
       XDrawArc(dpy, d, g, 1, 1, 8, 8, 0, 360 * 64);
     },
     {
         "............",
         "....###.....",
         "..##...##...",
         "..#.....#...",
         ".#.......#..",
         ".#.......#..",
         ".#.......#..",
         "..#.....#...",
         "..##...##...",
         "....###.....",
         "............",
         "............",
     }},
    {"a thin ellipse: a pixel more where the curve turns from steep to flat",
     12, 11,
     [](Display* dpy, Drawable d, GC g) {
       XDrawArc(dpy, d, g, 1, 1, 9, 8, 0, 360 * 64);
     },
     {
         "............",
         "....####....",
         "..##....##..",
         "..#......#..",
         ".#........#.",
         ".#........#.",
         ".#........#.",
         "..#......#..",
         "..##....##..",
         "....####....",
         "............",
     }},
    {"a narrow thin ellipse: its top row holds three pixels",
     7, 12,
     [](Display* dpy, Drawable d, GC g) {
       XDrawArc(dpy, d, g, 1, 1, 4, 9, 0, 360 * 64);
     },
     {
         ".......",
         "..###..",
         "..#.#..",
         ".#...#.",
         ".#...#.",
         ".#...#.",
         ".#...#.",
         ".#...#.",
         ".#...#.",
         "..#.#..",
         "..###..",
         ".......",
     }},
    {"a thin arc of an ellipse, drawn clockwise: both ends where X cuts the path",
     15, 12,
     [](Display* dpy, Drawable d, GC g) {
       // A negative extent runs clockwise: from 100 degrees over the top and the right side down
       // to -130, which is 230. The left side stays open.
       XDrawArc(dpy, d, g, 1, 1, 12, 9, 100 * 64, -230 * 64);
     },
     {
         "...............",
         "......####.....",
         "..........##...",
         "............#..",
         ".............#.",
         ".............#.",
         ".............#.",
         ".............#.",
         "............#..",
         "...##.....##...",
         ".....#####.....",
         "...............",
     }},
    {"angles travel as 16 bits: an extent of -1000 degrees is 24",
     13, 10,
     [](Display* dpy, Drawable d, GC g) {
       // -1000 * 64 = -64000 does not fit a signed 16-bit field; adding 65536 gives 1536 = 24 *
       // 64. The arc therefore runs from 60 to 84 degrees, a short piece near the top.
       XDrawArc(dpy, d, g, 1, 1, 10, 7, 60 * 64, -1000 * 64);
     },
     {
         ".............",
         ".......##....",
         ".............",
         ".............",
         ".............",
         ".............",
         ".............",
         ".............",
         ".............",
         ".............",
     }},
    {"a 2-pixel ellipse: centres within a pixel of the curve, edges by X's rule",
     16, 11,
     [](Display* dpy, Drawable d, GC g) {
       lw(dpy, g, 2); XDrawArc(dpy, d, g, 2, 2, 11, 6, 0, 360 * 64);
     },
     {
         "................",
         "................",
         "....########....",
         "..############..",
         "..##........##..",
         ".##.........##..",
         "..##........##..",
         "..############..",
         "....########....",
         "................",
         "................",
     }},
    {"a 3-pixel arc of an ellipse: cut square to the curve at its ends",
     18, 7,
     [](Display* dpy, Drawable d, GC g) {
       // The arc ends at 20 + 140 = 160 degrees, the mirror image of its start, so the picture is
       // symmetric.
       lw(dpy, g, 3); XDrawArc(dpy, d, g, 2, 2, 13, 8, 20 * 64, 140 * 64);
     },
     {
         "..................",
         "......######......",
         "...############...",
         "..##############..",
         "..####......####..",
         "..................",
         "..................",
     }},
    {"a filled circle",
     12, 12,
     [](Display* dpy, Drawable d, GC g) {
       // Unlike the thin outline of the same box, the fill covers 8 pixels, 1 to 8: the points at
       // x = 9 and y = 9 lie on the right and bottom edges.
       XFillArc(dpy, d, g, 1, 1, 8, 8, 0, 360 * 64);
     },
     {
         "............",
         ".....#......",
         "...#####....",
         "..#######...",
         "..#######...",
         ".########...",
         "..#######...",
         "..#######...",
         "...#####....",
         "............",
         "............",
         "............",
     }},
    {"a filled ellipse",
     14, 9,
     [](Display* dpy, Drawable d, GC g) {
       XFillArc(dpy, d, g, 1, 1, 11, 6, 0, 360 * 64);
     },
     {
         "..............",
         "..............",
         "...########...",
         "..##########..",
         ".###########..",
         "..##########..",
         "...########...",
         "..............",
         "..............",
     }},
    {"the lower half of an ellipse, drawn clockwise",
     15, 10,
     [](Display* dpy, Drawable d, GC g) {
       // The odd height puts the centre at 1 + 3.5 = 4.5, between two rows, so the half starts
       // cleanly at row 5.
       XFillArc(dpy, d, g, 1, 1, 12, 7, 0, -180 * 64);
     },
     {
         "...............",
         "...............",
         "...............",
         "...............",
         "...............",
         "..###########..",
         "..###########..",
         "...#########...",
         "...............",
         "...............",
     }},
    {"a chord of three quarters of an ellipse",
     14, 12,
     [](Display* dpy, Drawable d, GC g) {
       // The chord joins the right end to the bottom end and keeps the triangle between them and
       // the centre. In row 8 the ink goes on to x = 8; a pie would stop at the centre line, 6.5.
       chord(dpy, g); XFillArc(dpy, d, g, 1, 1, 11, 9, 0, 270 * 64);
     },
     {
         "..............",
         "..............",
         "....######....",
         "..##########..",
         "..##########..",
         "..##########..",
         "..##########..",
         "..#########...",
         "..#######.....",
         "....####......",
         "..............",
         "..............",
     }},
    {"a chord between angles off the axes",
     16, 10,
     [](Display* dpy, Drawable d, GC g) {
       chord(dpy, g); XFillArc(dpy, d, g, 1, 1, 13, 7, 30 * 64, 220 * 64);
     },
     {
         "................",
         "................",
         "...##########...",
         "..###########...",
         "..##########....",
         "..########......",
         "..#######.......",
         "...####.........",
         "................",
         "................",
     }},
    {"a small circle under a pen as wide as it: the centre is swept too",
     11, 11,
     [](Display* dpy, Drawable d, GC g) {
       // The radius is 2 and so is half the pen: the inner edge shrinks to a point and the outer
       // one reaches 4. The picture equals the filled circle of size 8 at 1,1.
       lw(dpy, g, 4); XDrawArc(dpy, d, g, 3, 3, 4, 4, 0, 360 * 64);
     },
     {
         "...........",
         ".....#.....",
         "...#####...",
         "..#######..",
         "..#######..",
         ".########..",
         "..#######..",
         "..#######..",
         "...#####...",
         "...........",
         "...........",
     }},
    {"a wide arc of a circle cut square at 45 and 135 degrees",
     15, 6,
     [](Display* dpy, Drawable d, GC g) {
       // Both cuts pass exactly through pixel centres, seen from the centre 6.5,6.5. The left
       // cut's pixels 3,3 and 4,4 are taken and their mirror images 10,3 and 9,4 are not, so the
       // ends differ.
       lw(dpy, g, 3); XDrawArc(dpy, d, g, 2, 2, 9, 9, 45 * 64, 90 * 64);
     },
     {
         "...............",
         ".....####......",
         "...########....",
         "...#######.....",
         "....#..........",
         "...............",
     }},
    {"a flat ellipse 2 wide: its centre, on the edge from above and below, is taken",
     13, 6,
     [](Display* dpy, Drawable d, GC g) {
       lw(dpy, g, 2); XDrawArc(dpy, d, g, 2, 2, 8, 2, 0, 360 * 64);
     },
     {
         ".............",
         "......#......",
         "..#########..",
         ".##########..",
         "..#########..",
         ".............",
     }},
    {"quarters of an odd circle 2 wide, cut on the vertical axis: the row of the inner edge's top "
     "gives the pixel left of the axis to the right-hand quarter",
     14, 14,
     [](Display* dpy, Drawable d, GC g) {
       lw(dpy, g, 2);
       // The axis is at 2 + 4.5 = 6.5, yet row 3 starts at x = 6. The left-hand quarter below, on
       // the same GC and width, ends its matching row 9 at x = 5, so the two quarters would meet
       // without overlap or gap.
       XDrawArc(dpy, d, g, 2, 2, 9, 9, 0, 90 * 64);
       XDrawArc(dpy, d, g, 2, 8, 9, 9, 90 * 64, 90 * 64);
     },
     {
         "..............",
         "..............",
         ".......###....",
         "......#####...",
         ".........###..",
         "..........##..",
         "..........##..",
         "..............",
         "....###.......",
         "...###........",
         "..###.........",
         "..##..........",
         "..##..........",
         "..............",
     }},
    {"a line 4 wide along 4:3: a centre exactly on its slanted edge, taken by X's rule",
     11, 9,
     [](Display* dpy, Drawable d, GC g) {
       // The direction 4,3 has length 5, so the long edges are where 3(x - 3) - 4(y - 3) is 10 or
       // -10. Pixel 5,7 gives 6 - 16 = -10, on the lower left edge, and is taken; pixel 5,2 gives
       // 6 + 4 = 10, on the upper right edge, and is not.
       lw(dpy, g, 4); XDrawLine(dpy, d, g, 3, 3, 7, 6);
     },
     {
         "...........",
         "...........",
         "....#......",
         "...####....",
         "...#####...",
         "...#####...",
         "....###....",
         ".....##....",
         "...........",
     }},
};

using XlikePixelsTest = LayerTest;

// Black on white in a pixmap, with a fresh GC per shape, as the fixtures
// were taken.
TEST_F(XlikePixelsTest, ShapesCoverThePixelsXlibCovers) {
  for (const Fixture& f : kFixtures) {
    // The comparison below is one line for the whole table, so this name is what tells a failing
    // shape from the others.
    SCOPED_TRACE(f.what);
    const Pixmap p = XCreatePixmap(dpy(), 1, static_cast<unsigned>(f.width),
                                   static_cast<unsigned>(f.height), 32);
    // A new pixmap's contents are undefined, and leftover black would read as ink.
    XFillRectangle(dpy(), p, ink(kWhite), 0, 0, static_cast<unsigned>(f.width),
                   static_cast<unsigned>(f.height));
    f.draw(dpy(), p, ink(kBlack));
    // EXPECT rather than ASSERT lets the remaining shapes run after a mismatch.
    EXPECT_EQ(art(p, 0, 0, f.width, f.height), f.native);
  }
}

// The same shapes keep to the GC's clip and raster function.
TEST_F(XlikePixelsTest, XlikeShapesKeepToTheClipAndFunction) {
  const Window w = window(16, 12);
  GC g = ink(kBlack);
  // Covers columns 0 to 7, the left half of the window.
  XRectangle left = {0, 0, 8, 12};
  XSetClipRectangles(dpy(), g, 0, 0, &left, 1, Unsorted);
  lw(dpy(), g, 2);
  rounded(dpy(), w, g, 2, 2, 13, 9, 3);
  const Art got = art(w, 0, 0, 16, 12);
  for (const std::string& row : got) EXPECT_EQ(row.substr(8), "........");
  // The fixture's row 2 has ink from column 3 to 12; the clip leaves 3 to 7. Without this check a
  // shape that drew nothing would pass the loop above.
  EXPECT_EQ(got[2], "...#####........");
  // Lifts the clip, so the fills below can also touch the right half.
  XSetClipMask(dpy(), g, None);
  XSetFunction(dpy(), g, GXxor);
  // Xor with white inverts all 24 colour bits, turning white to black and black to white.
  XSetForeground(dpy(), g, kWhite);
  XFillArc(dpy(), w, g, 1, 1, 8, 8, 0, 360 * 64);
  XFillArc(dpy(), w, g, 1, 1, 8, 8, 0, 360 * 64);
  EXPECT_EQ(art(w, 0, 0, 16, 12), got) << "xor twice undoes itself";

  // Each pixel of a thin outline once: xor on white inks what a copy inks.
  const Window v = window(16, 12);
  XDrawArc(dpy(), v, ink(kBlack), 1, 1, 13, 9, 0, 360 * 64);
  const Art copied = art(v, 0, 0, 16, 12);
  // Back to a white background, on which xor with white gives black, the colour of the copy.
  XClearWindow(dpy(), v);
  // The GC still has width 2 from the clip check; the copied outline was drawn thin.
  lw(dpy(), g, 0);
  // A pixel drawn twice within this one arc would flip back to white and be missing from the
  // picture.
  XDrawArc(dpy(), v, g, 1, 1, 13, 9, 0, 360 * 64);
  EXPECT_EQ(art(v, 0, 0, 16, 12), copied);
}

// Past 800 pixels the server draws a thin ellipse as one a pixel wide; a
// circle stays thin at any size.
TEST_F(XlikePixelsTest, LargeThinEllipsesAreOnePixelWide) {
  const auto drawn = [&](unsigned width, unsigned height, int line_width) {
    // The 4 spare pixels leave room on all sides for an outline that starts at 1,1 and is one
    // pixel wide.
    const Pixmap p = XCreatePixmap(dpy(), 1, width + 4, height + 4, 32);
    XFillRectangle(dpy(), p, ink(kWhite), 0, 0, width + 4, height + 4);
    GC g = ink(kBlack);
    lw(dpy(), g, line_width);
    // Runs from 30 to 330 degrees, so the arc's two ends are compared as well.
    XDrawArc(dpy(), p, g, 1, 1, width, height, 30 * 64, 300 * 64);
    return art(p, 0, 0, static_cast<int>(width) + 4, static_cast<int>(height) + 4);
  };
  EXPECT_EQ(drawn(801, 40, 0), drawn(801, 40, 1));
  // Pins the limit from below, and shows that widths 0 and 1 do give different pixels on an
  // ellipse of nearly the same size, so the equality above means something.
  EXPECT_NE(drawn(800, 40, 0), drawn(800, 40, 1));
  EXPECT_NE(drawn(801, 801, 0), drawn(801, 801, 1));
}

}  // namespace
