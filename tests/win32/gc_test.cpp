// Graphics contexts: values, the default GC, and clipping by rectangles
// and by a mask drawable.
#include "win32_test.h"

namespace {

// Checks how graphics contexts shape drawing by painting into a white 10 by 6 window and comparing
// the pixels that result. SetUp runs the base fixture first, because creating the window needs its
// display. The clipping tests lean on fill, which clears the window before filling all of it, so
// the picture it returns shows the current clip alone and nothing left over from an earlier step.
class GcTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    w_ = window(10, 6);
  }
  // Fills the whole window with `g` and returns what got through.
  Art fill(GC g) {
    XClearWindow(dpy(), w_);
    XFillRectangle(dpy(), w_, g, 0, 0, 10, 6);
    return art(w_, 0, 0, 10, 6);
  }
  Window w_ = 0;
};

const Art kAll(6, "##########");
const Art kNone(6, "..........");

TEST_F(GcTest, CreateAppliesTheMaskedValues) {
  XGCValues v = {};
  v.foreground = 0x00FF00;
  v.background = 0x123456;
  v.function = GXxor;
  v.line_width = 3;
  // Only the foreground and the function are selected, so the width of 3 in v must be ignored. The
  // fill lands as plain 0x00FF00 because it does not apply GXxor, while the line does: 0xFFFFFF ^
  // 0x00FF00 = 0xFF00FF.
  GC g = XCreateGC(dpy(), w_, GCForeground | GCFunction, &v);
  XFillRectangle(dpy(), w_, g, 0, 0, 2, 2);
  EXPECT_EQ(pixel(w_, 0, 0), 0x00FF00u);
  XDrawLine(dpy(), w_, g, 0, 4, 9, 4);
  EXPECT_EQ(pixel(w_, 4, 4), 0xFF00FFu) << "xor of white and green";
  EXPECT_EQ(pixel(w_, 4, 5), kWhite) << "the line width was not selected";

  // Bits without a counterpart are accepted and change nothing.
  v.foreground = 0x0000FF;
  // v now holds blue, but GCForeground is not in this mask, so the next fill must stay green.
  EXPECT_EQ(XChangeGC(dpy(), g, GCPlaneMask | GCFillStyle | GCTile | GCDashList, &v), 1);
  XFillRectangle(dpy(), w_, g, 0, 0, 2, 2);
  EXPECT_EQ(pixel(w_, 0, 0), 0x00FF00u);
  EXPECT_EQ(XChangeGC(dpy(), g, GCForeground, nullptr), 0);
  EXPECT_EQ(XChangeGC(dpy(), nullptr, GCForeground, &v), 0);
}

TEST_F(GcTest, DefaultGcDrawsThinBlackLines) {
  // A null GC stands for the default one. Rows 1 to 3 are read so that a line thicker than one
  // pixel would show.
  XDrawLine(dpy(), w_, nullptr, 0, 2, 9, 2);
  EXPECT_EQ(art(w_, 0, 1, 10, 3), (Art{"..........", "##########", ".........."}));
}

TEST_F(GcTest, SettersAcceptANullGc) {
  XRectangle r = {0, 0, 1, 1};
  EXPECT_EQ(XSetForeground(dpy(), nullptr, 1), 1);
  EXPECT_EQ(XSetBackground(dpy(), nullptr, 1), 1);
  EXPECT_EQ(XSetFont(dpy(), nullptr, 1), 1);
  EXPECT_EQ(XSetFunction(dpy(), nullptr, GXxor), 1);
  EXPECT_EQ(XSetLineAttributes(dpy(), nullptr, 2, LineOnOffDash, CapRound, JoinRound), 1);
  EXPECT_EQ(XSetClipMask(dpy(), nullptr, 2), 1);
  EXPECT_EQ(XSetClipOrigin(dpy(), nullptr, 1, 1), 1);
  EXPECT_EQ(XSetClipRectangles(dpy(), nullptr, 0, 0, &r, 1, Unsorted), 1);
}

TEST_F(GcTest, FreeingTheDefaultGcLeavesNone) {
  GC own = XCreateGC(dpy(), w_, 0, nullptr);
  int not_a_gc = 0;
  EXPECT_EQ(XFreeGC(dpy(), reinterpret_cast<GC>(&not_a_gc)), 0);
  ASSERT_EQ(XFreeGC(dpy(), gc()), 1);
  EXPECT_EQ(PVXDefaultGC(dpy(), 0), nullptr);
  // With the default GC gone, null has nothing to stand for, so drawing reports 0 and leaves the
  // window untouched.
  EXPECT_EQ(XDrawPoint(dpy(), w_, nullptr, 1, 1), 0);
  EXPECT_EQ(XFillRectangle(dpy(), w_, nullptr, 0, 0, 10, 6), 0);
  EXPECT_EQ(count(w_), 0);
  EXPECT_EQ(XDrawPoint(dpy(), w_, own, 1, 1), 1) << "other GCs stay";
  EXPECT_EQ(XFreeGC(dpy(), own), 1);
}

TEST_F(GcTest, NothingIsDrawnIntoUnknownDrawables) {
  for (Drawable d : {Drawable{0}, Drawable{99}}) {
    EXPECT_EQ(XDrawPoint(dpy(), d, gc(), 0, 0), 0);
    EXPECT_EQ(XDrawLine(dpy(), d, nullptr, 0, 0, 1, 1), 0);
    EXPECT_EQ(XFillRectangle(dpy(), d, gc(), 0, 0, 1, 1), 0);
    EXPECT_EQ(XDrawArc(dpy(), d, gc(), 0, 0, 4, 4, 0, 90 * 64), 0);
  }
}

TEST_F(GcTest, ClipRectanglesLimitEveryPrimitive) {
  GC g = XCreateGC(dpy(), w_, 0, nullptr);
  // Shifted by the origin (1, 2), the first rectangle covers x 3 to 5 and y 3 to 4. The second
  // starts at (8, 5) and is cut by the window to two pixels of the last row.
  XRectangle rects[] = {{2, 1, 3, 2}, {7, 3, 5, 9}};
  XSetClipRectangles(dpy(), g, 1, 2, rects, 2, YXBanded);
  EXPECT_EQ(fill(g), (Art{
                         "..........",
                         "..........",
                         "..........",
                         "...###....",
                         "...###....",
                         "........##",
                     }));
  XClearWindow(dpy(), w_);
  XDrawLine(dpy(), w_, g, 0, 3, 9, 3);  // the end pixel too
  XDrawPoint(dpy(), w_, g, 0, 4);
  EXPECT_EQ(art(w_, 0, 3, 10, 2), (Art{"...###....", ".........."}));

  XSetClipOrigin(dpy(), g, 0, 0);
  EXPECT_EQ(fill(g)[1], "..###.....");
  XSetClipRectangles(dpy(), g, 0, 0, nullptr, 0, Unsorted);
  EXPECT_EQ(fill(g), kNone) << "an empty list clips everything";
  XSetClipMask(dpy(), g, None);
  EXPECT_EQ(fill(g), kAll);

  // A count of 0 is again an empty list, even with a valid pointer, so the full picture below can
  // only come from the mask change.
  XSetClipRectangles(dpy(), g, 0, 0, rects, 0, Unsorted);
  XGCValues v;
  v.clip_mask = None;
  XChangeGC(dpy(), g, GCClipMask, &v);
  EXPECT_EQ(fill(g), kAll) << "a clip mask change drops the rectangles";
}

// Any drawable serves as a clip mask: its non-zero pixels let drawing through.
TEST_F(GcTest, ClipMaskLetsThroughItsNonZeroPixels) {
  const Window mask = window(4, 3, kBlack);
  // Only the lowest bit is set, which shows that a mask pixel need not be white to let drawing
  // through.
  GC white = ink(0x000001);
  XDrawLine(dpy(), mask, white, 0, 0, 2, 0);
  XDrawPoint(dpy(), mask, white, 3, 2);
  XDrawPoint(dpy(), mask, white, 1, 2);

  GC g = XCreateGC(dpy(), w_, 0, nullptr);
  XSetClipMask(dpy(), g, mask);
  // Mask pixel (0, 0) now lies at window (5, 2), so mask row 2, with pixels 1 and 3 set, opens x 6
  // and 8 in window row 4.
  XSetClipOrigin(dpy(), g, 5, 2);
  EXPECT_EQ(fill(g), (Art{
                         "..........",
                         "..........",
                         ".....###..",
                         "..........",
                         "......#.#.",
                         "..........",
                     }));
  XGCValues v;
  v.clip_x_origin = 0;
  v.clip_y_origin = 0;
  XChangeGC(dpy(), g, GCClipXOrigin | GCClipYOrigin, &v);
  EXPECT_EQ(fill(g)[0], "###.......");

  XSetClipMask(dpy(), g, 99);
  EXPECT_EQ(fill(g), kAll) << "an unknown mask does not clip";
  XFillRectangle(dpy(), mask, gc(), 0, 0, 4, 3);
  XSetClipMask(dpy(), g, mask);
  EXPECT_EQ(fill(g), kNone) << "a mask of zeros clips everything";
}

}  // namespace
