// Pixmaps and copies between drawables: off-screen buffers, bitmaps from
// packed bits, freeing, and XCopyArea with and without clipping.
#include "win32_test.h"

namespace {

using PixmapTest = LayerTest;

TEST_F(PixmapTest, NewPixmapIsZeroWithItsSizeAndDepth) {
  for (unsigned depth : {1u, 24u, 32u}) {
    SCOPED_TRACE(depth);
    // Drawable 1 is the root window, which the geometry below reports back as the root.
    const Pixmap p = XCreatePixmap(dpy(), 1, 7, 5, depth);
    ASSERT_NE(p, 0u);
    // 7 * 5 = 35 pixels, so none may differ from 0.
    EXPECT_EQ(count(p, 0), 35) << "every pixel reads as 0";
    Window root = 0;
    // The starting values all differ from the expected ones, so an output that is not written
    // fails its check.
    int x = -1, y = -1;
    unsigned width = 0, height = 0, border = 9, got_depth = 0;
    ASSERT_EQ(XGetGeometry(dpy(), p, &root, &x, &y, &width, &height, &border, &got_depth), 1);
    EXPECT_EQ(root, 1u);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, 7u);
    EXPECT_EQ(height, 5u);
    EXPECT_EQ(border, 0u);
    EXPECT_EQ(got_depth, depth);
    EXPECT_EQ(XMapWindow(dpy(), p), 0) << "a pixmap has no Win32 window";
  }
}

// The exact numbers need a numbering in which the root has 1 and nothing else has been created, so
// the first drawable gets 2. Creating another one earlier in this test would shift them all.
TEST_F(PixmapTest, PixmapsShareTheNumberingWithWindows) {
  const Pixmap p = XCreatePixmap(dpy(), 1, 2, 2, 32);
  const Window w = window(2, 2);
  const Pixmap q = XCreatePixmap(dpy(), w, 2, 2, 32);
  EXPECT_EQ(p, 2u);
  EXPECT_EQ(w, 3u);
  EXPECT_EQ(q, 4u);
  EXPECT_EQ(XCreatePixmap(dpy(), 1, 0, 4, 32), 0u) << "no buffer, no pixmap";
  EXPECT_EQ(XCreatePixmap(dpy(), 1, 1, 1, 32), 5u) << "the refused one took no number";
}

TEST_F(PixmapTest, BitmapFromDataReadsPackedRows) {
  // Width 10: two bytes per row, least significant bit first.
  const unsigned char bits[] = {0x01, 0x00, 0x82, 0x02};
  // In the second row 0x82 sets bits 1 and 7, and bit 1 of the next byte, 0x02, is column 8 + 1 =
  // 9. The six upper bits of each second byte are padding.
  const Pixmap b = XCreateBitmapFromData(dpy(), 1, reinterpret_cast<const char*>(bits), 10, 2);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(art(b, 0, 0, 10, 2, 1), (Art{
                                        "#.........",
                                        ".#.....#.#",
                                    }));
  // Of 10 * 2 = 20 pixels, four are set.
  EXPECT_EQ(count(b, 0), 16) << "the rest is 0, nothing else";
  unsigned depth = 0;
  // Outputs the caller does not need may be null.
  XGetGeometry(dpy(), b, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &depth);
  EXPECT_EQ(depth, 1u);
  EXPECT_EQ(XCreateBitmapFromData(dpy(), 1, reinterpret_cast<const char*>(bits), 0, 2), 0u);
}

TEST_F(PixmapTest, FreeRefusesWindowsAndTheRoot) {
  const Window w = window(4, 4, 0x123456);
  EXPECT_EQ(XFreePixmap(dpy(), w), 0);
  EXPECT_EQ(XFreePixmap(dpy(), 1), 0);
  EXPECT_EQ(XFreePixmap(dpy(), 0), 0);
  // A number that was never given out is refused; a pixmap that was already freed is not, as the
  // next test shows.
  EXPECT_EQ(XFreePixmap(dpy(), 99), 0);
  EXPECT_EQ(pixel(w, 3, 3), 0x123456u) << "the window is intact";
  EXPECT_NE(XGetImage(dpy(), 1, 0, 0, 1, 1, AllPlanes, ZPixmap), nullptr) << "so is the root";
}

TEST_F(PixmapTest, FreedPixmapKeepsItsNumberButNoPixels) {
  const Pixmap p = XCreatePixmap(dpy(), 1, 4, 4, 32);
  const Window w = window(4, 4);
  ASSERT_EQ(XFreePixmap(dpy(), p), 1);
  // From here on, each use of the freed number for reading, drawing or copying fails, whether it
  // is the source or the target.
  EXPECT_EQ(XGetImage(dpy(), p, 0, 0, 1, 1, AllPlanes, ZPixmap), nullptr);
  EXPECT_EQ(XFillRectangle(dpy(), p, gc(), 0, 0, 4, 4), 0);
  EXPECT_EQ(XCopyArea(dpy(), p, w, gc(), 0, 0, 4, 4, 0, 0), 0);
  EXPECT_EQ(XCopyArea(dpy(), w, p, gc(), 0, 0, 4, 4, 0, 0), 0);
  EXPECT_EQ(XFreePixmap(dpy(), p), 1) << "freeing twice changes nothing";
  EXPECT_EQ(XCreatePixmap(dpy(), 1, 1, 1, 32), w + 1) << "the number is not reused";
}

TEST_F(PixmapTest, CopyAreaMovesPixelsBetweenAnyTwoDrawables) {
  const Window w = window(8, 4);
  XFillRectangle(dpy(), w, ink(0xFF0000), 1, 1, 2, 2);
  const Pixmap p = XCreatePixmap(dpy(), w, 8, 4, 32);
  // The copy shifts by 4 columns: the square at columns 1 and 2 lands at 5 and 6, on the same
  // rows.
  ASSERT_EQ(XCopyArea(dpy(), w, p, gc(), 0, 0, 4, 4, 4, 0), 1);
  EXPECT_EQ(art(p, 0, 0, 8, 4, 0xFF0000), (Art{
                                              "........",
                                              ".....##.",
                                              ".....##.",
                                              "........",
                                          }));
  EXPECT_EQ(pixel(p, 4, 0), kWhite) << "the window's background came along";
  // Column 0 lies outside the target area and keeps the 0 of a new pixmap.
  EXPECT_EQ(pixel(p, 0, 0), 0u);
  // Back into the window, with the default GC.
  ASSERT_EQ(XCopyArea(dpy(), p, w, nullptr, 5, 1, 1, 1, 7, 3), 1);
  EXPECT_EQ(pixel(w, 7, 3), 0xFF0000u);
  EXPECT_EQ(XCopyArea(dpy(), p, 99, gc(), 0, 0, 1, 1, 0, 0), 0);
  EXPECT_EQ(XCopyArea(dpy(), 0, p, gc(), 0, 0, 1, 1, 0, 0), 0);
}

TEST_F(PixmapTest, CopyWithinOneDrawableOverlaps) {
  const Window w = window(6, 1);
  XDrawPoint(dpy(), w, gc(), 0, 0);
  XDrawPoint(dpy(), w, gc(), 2, 0);
  // Columns 0 to 3 hold "#.#." and land on columns 2 to 5, while columns 0 and 1 stay as they
  // were. Source and target share columns 2 and 3.
  ASSERT_EQ(XCopyArea(dpy(), w, w, gc(), 0, 0, 4, 1, 2, 0), 1);
  EXPECT_EQ(art(w, 0, 0, 6, 1), (Art{"#.#.#."})) << "read before written";
}

TEST_F(PixmapTest, CopyAreaIsClippedByTheGc) {
  const Pixmap src = XCreatePixmap(dpy(), 1, 6, 3, 32);
  XFillRectangle(dpy(), src, ink(0x00FF00), 0, 0, 6, 3);
  const Window w = window(6, 3);
  GC g = XCreateGC(dpy(), w, 0, nullptr);
  XRectangle keep = {1, 0, 2, 2};
  // Clip rectangles are relative to the clip origin: x 1 with origin 2 starts at column 3, y 0
  // with origin 1 at row 1. The 2 by 2 area therefore covers columns 3 and 4 of rows 1 and 2.
  XSetClipRectangles(dpy(), g, 2, 1, &keep, 1, Unsorted);
  ASSERT_EQ(XCopyArea(dpy(), src, w, g, 0, 0, 6, 3, 0, 0), 1);
  EXPECT_EQ(art(w, 0, 0, 6, 3, 0x00FF00), (Art{
                                              "......",
                                              "...##.",
                                              "...##.",
                                          }));
  // A depth-1 bitmap as the mask: only its 1 bits let the copy through.
  const unsigned char bits[] = {0x05, 0x02};
  // Three columns fit in one byte per row: 0x05 sets columns 0 and 2, 0x02 sets column 1.
  const Pixmap mask = XCreateBitmapFromData(dpy(), 1, reinterpret_cast<const char*>(bits), 3, 2);
  // The mask takes the place of the rectangles and is not combined with them: column 5 is drawn
  // below, although the rectangle ended at column 4.
  XSetClipMask(dpy(), g, mask);
  XSetClipOrigin(dpy(), g, 3, 1);
  // Without clearing, the first copy would leave green at (4, 1) and (3, 2), where the mask has 0
  // bits.
  XClearWindow(dpy(), w);
  ASSERT_EQ(XCopyArea(dpy(), src, w, g, 0, 0, 6, 3, 0, 0), 1);
  EXPECT_EQ(art(w, 0, 0, 6, 3, 0x00FF00), (Art{
                                              "......",
                                              "...#.#",
                                              "....#.",
                                          }));
}

// The copy reads the back buffer, not the screen.
TEST_F(PixmapTest, CopyFromACoveredWindowCopiesItsWholeBuffer) {
  const Window below = window(40, 40, 0x0000FF);
  const Window above = window(40, 40, 0xFF0000);
  ASSERT_EQ(XMapWindow(dpy(), below), 1);
  ASSERT_EQ(XMapWindow(dpy(), above), 1);
  // Both windows have the same size and are moved to the same place, so the red one on top hides
  // the blue one completely.
  XRaiseWindow(dpy(), above);
  XMoveWindow(dpy(), below, 0, 0);
  XMoveWindow(dpy(), above, 0, 0);
  XSync(dpy(), False);
  const Pixmap p = XCreatePixmap(dpy(), 1, 40, 40, 32);
  ASSERT_EQ(XCopyArea(dpy(), below, p, gc(), 0, 0, 40, 40, 0, 0), 1);
  // All 40 * 40 = 1600 pixels must be blue; a single one taken from the window above would lower
  // the count.
  EXPECT_EQ(count(p, 0x0000FF), 1600);
}

}  // namespace
