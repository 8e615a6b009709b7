// The saved frame on a real mapped window: what a full redraw leaves on
// the window and in the frame, and what an Expose repaints from it, read
// back from the server.
// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include "retained.h"

#include "render_mode.h"
#include "x_test.h"

namespace {

const unsigned long kFrame = 0xCC2020;  // what the last full redraw drew
const unsigned long kLost = 0x2020CC;  // what the window shows after "damage"

class RetainedTest : public XTest {
 protected:
  void SetUp() override {
    xf::RetainedScene& s = xf::g_retained;
    if (s.pixmap) XFreePixmap(dpy(), s.pixmap);
    s = xf::RetainedScene{};
    xf::g_render_mode = xf::kRetained;
  }

  void fill(Drawable d, unsigned long pixel, int width, int height) {
    XSetForeground(dpy(), gc(), pixel);
    XFillRectangle(dpy(), d, gc(), 0, 0, width, height);
    XSync(dpy(), False);
  }

  // A full redraw of `w` in `pixel`, as the window draws one.
  void redraw(Window w, unsigned long pixel, int width, int height) {
    const Drawable target = xf::retained_begin(dpy(), w);
    fill(target, pixel, width, height);
    xf::retained_end(dpy(), w, target);
    XSync(dpy(), False);
  }

  // A 100 x 80 window redrawn in red, then painted over in blue.
  Window damaged_window() {
    Window w = map_window(100, 80, 0);
    redraw(w, kFrame, 100, 80);
    EXPECT_TRUE(xf::g_retained.valid);
    EXPECT_EQ(pixel_at(w, 50, 40), kFrame);  // the redraw reached the window
    fill(w, kLost, 100, 80);
    return w;
  }

  GC gc() { return PVXDefaultGC(dpy(), screen()); }
};

TEST_F(RetainedTest, ImmediateModeDrawsOnTheWindowAndKeepsNoFrame) {
  xf::g_render_mode = xf::kImmediate;
  Window w = map_window(100, 80, kLost);
  EXPECT_EQ(xf::retained_begin(dpy(), w), w);
  redraw(w, kFrame, 100, 80);
  EXPECT_EQ(pixel_at(w, 50, 40), kFrame);
  EXPECT_FALSE(xf::retained_present(dpy(), w, 0, 0, 100, 80));
  EXPECT_EQ(xf::g_retained.pixmap, 0u);
}

TEST_F(RetainedTest, RetainedModeCopiesTheWholeFrame) {
  Window w = damaged_window();
  EXPECT_TRUE(xf::retained_present(dpy(), w, 10, 10, 5, 5));
  XSync(dpy(), False);
  EXPECT_EQ(pixel_at(w, 0, 0), kFrame);
  EXPECT_EQ(pixel_at(w, 99, 79), kFrame);
}

TEST_F(RetainedTest, DirtyModeCopiesOnlyTheClippedRectangle) {
  xf::g_render_mode = xf::kDirty;
  Window w = damaged_window();
  EXPECT_TRUE(xf::retained_present(dpy(), w, -5, 70, 20, 50));  // partly outside
  XSync(dpy(), False);
  struct Probe {
    int x, y;
    unsigned long pixel;
  } probes[] = {{0, 70, kFrame}, {14, 79, kFrame}, {15, 79, kLost}, {0, 69, kLost}, {50, 40, kLost}};
  for (const Probe& p : probes) EXPECT_EQ(pixel_at(w, p.x, p.y), p.pixel) << p.x << "," << p.y;

  EXPECT_TRUE(xf::retained_present(dpy(), w, 200, 200, 10, 10));  // outside: nothing, no redraw
  XSync(dpy(), False);
  EXPECT_EQ(pixel_at(w, 50, 40), kLost);

  EXPECT_TRUE(xf::retained_present(dpy(), w, 50, 40, 0, 10));  // empty: the whole frame
  XSync(dpy(), False);
  EXPECT_EQ(pixel_at(w, 50, 40), kFrame);
}

// The frame is drawn whole whatever the screen shows of the window: a part
// that was covered during the redraw shows the new pixels once uncovered.
TEST_F(RetainedTest, CoveredPartGetsTheNewPixels) {
  for (int mode : {xf::kRetained, xf::kDirty}) {
    SCOPED_TRACE(mode == xf::kDirty ? "dirty" : "retained");
    xf::g_render_mode = mode;
    Window w = map_window(100, 80, 0);
    redraw(w, kLost, 100, 80);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(dpy(), w, PVXRootWindow(dpy(), screen()), 0, 0, &x, &y, &child);
    Window cover = XCreateSimpleWindow(dpy(), PVXRootWindow(dpy(), screen()), x + 40, y + 30, 60,
                                       50, 0, 0, 0x00FF00);
    XSetWindowAttributes unmanaged{};
    unmanaged.override_redirect = True;
    XChangeWindowAttributes(dpy(), cover, CWOverrideRedirect, &unmanaged);
    XMapRaised(dpy(), cover);
    XSync(dpy(), False);
    redraw(w, kFrame, 100, 80);  // while covered
    XDestroyWindow(dpy(), cover);
    XSync(dpy(), False);
    EXPECT_TRUE(xf::retained_present(dpy(), w, 40, 30, 60, 50));  // the Expose that follows
    XSync(dpy(), False);
    EXPECT_EQ(pixel_at(w, 99, 79), kFrame);
    EXPECT_EQ(pixel_at(w, 40, 30), kFrame);
  }
}

// At start-up the window draws before it is viewable; the frame answers
// its first Expose.
TEST_F(RetainedTest, FrameDrawnBeforeMappingAnswersTheFirstExpose) {
  const Window w = XCreateSimpleWindow(dpy(), PVXRootWindow(dpy(), screen()), 0, 0, 100, 80, 0, 0,
                                       kLost);
  XSelectInput(dpy(), w, ExposureMask);
  redraw(w, kFrame, 100, 80);
  XMapWindow(dpy(), w);
  XEvent ev;
  XWindowEvent(dpy(), w, ExposureMask, &ev);
  EXPECT_TRUE(xf::retained_present(dpy(), w, ev.xexpose.x, ev.xexpose.y, ev.xexpose.width,
                                   ev.xexpose.height));
  XSync(dpy(), False);
  EXPECT_EQ(pixel_at(w, 50, 40), kFrame);
  XDestroyWindow(dpy(), w);
}

TEST_F(RetainedTest, ResizeInvalidatesTheFrame) {
  Window w = damaged_window();
  Pixmap old = xf::g_retained.pixmap;
  XResizeWindow(dpy(), w, 120, 90);
  XEvent ev;
  XWindowEvent(dpy(), w, StructureNotifyMask, &ev);
  EXPECT_FALSE(xf::retained_present(dpy(), w, 0, 0, 120, 90));
  EXPECT_FALSE(xf::g_retained.valid);
  redraw(w, kFrame, 120, 90);  // the full redraw
  EXPECT_NE(xf::g_retained.pixmap, old);
  EXPECT_EQ(xf::g_retained.width, 120);
  EXPECT_EQ(xf::g_retained.height, 90);
  fill(w, kLost, 120, 90);
  EXPECT_TRUE(xf::retained_present(dpy(), w, 0, 0, 120, 90));
  XSync(dpy(), False);
  EXPECT_EQ(pixel_at(w, 119, 89), kFrame);
}

TEST_F(RetainedTest, AnotherWindowIsNotServedTheFrame) {
  Window w = damaged_window();
  Window other = map_window(100, 80, kLost);
  EXPECT_FALSE(xf::retained_present(dpy(), other, 0, 0, 100, 80));
  redraw(other, kLost, 100, 80);
  EXPECT_EQ(xf::g_retained.window, other);
  EXPECT_FALSE(xf::retained_present(dpy(), w, 0, 0, 100, 80));
}

}  // namespace
