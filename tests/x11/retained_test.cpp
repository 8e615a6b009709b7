// Retained presentation on a real mapped window: what an Expose repaints
// from the frame, read back from the server.
// gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include "retained.h"

#include "render_mode.h"
#include "x_test.h"

namespace {

const unsigned long kFrame = 0xCC2020;  // what the captured frame shows
const unsigned long kLost = 0x2020CC;  // what the window shows after "damage"

class RetainedTest : public XTest {
 protected:
  void SetUp() override {
    xf::RetainedScene& s = xf::retained_scene();
    if (s.pixmap) XFreePixmap(dpy(), s.pixmap);
    s = xf::RetainedScene{};
    xf::render_mode_state() = xf::kRetained;
  }

  void fill(Window w, unsigned long pixel, int width, int height) {
    XSetForeground(dpy(), gc(), pixel);
    XFillRectangle(dpy(), w, gc(), 0, 0, width, height);
    XSync(dpy(), False);
  }

  // A 100 x 80 window whose frame (red) is captured, then painted over (blue).
  Window captured_window() {
    Window w = map_window(100, 80, 0);
    fill(w, kFrame, 100, 80);
    EXPECT_FALSE(xf::retained_present(dpy(), w, 0, 0, 100, 80));  // first Expose arms
    xf::retained_capture(dpy(), w);
    EXPECT_TRUE(xf::retained_scene().valid);
    fill(w, kLost, 100, 80);
    return w;
  }

  GC gc() { return PVXDefaultGC(dpy(), screen()); }
};

TEST_F(RetainedTest, ImmediateModeAlwaysRedrawsAndKeepsNoFrame) {
  xf::render_mode_state() = xf::kImmediate;
  Window w = map_window(100, 80, kFrame);
  EXPECT_FALSE(xf::retained_present(dpy(), w, 0, 0, 100, 80));
  xf::retained_capture(dpy(), w);
  EXPECT_FALSE(xf::retained_present(dpy(), w, 0, 0, 100, 80));
  EXPECT_TRUE(xf::retained_scene().armed);
  EXPECT_EQ(xf::retained_scene().pixmap, 0u);
}

TEST_F(RetainedTest, NothingIsCapturedBeforeTheFirstExpose) {
  Window w = map_window(100, 80, kFrame);
  xf::retained_capture(dpy(), w);  // the start-up redraw
  EXPECT_EQ(xf::retained_scene().pixmap, 0u);
  EXPECT_FALSE(xf::retained_present(dpy(), w, 0, 0, 100, 80));
}

TEST_F(RetainedTest, RetainedModeCopiesTheWholeFrame) {
  Window w = captured_window();
  EXPECT_TRUE(xf::retained_present(dpy(), w, 10, 10, 5, 5));
  XSync(dpy(), False);
  EXPECT_EQ(pixel_at(w, 0, 0), kFrame);
  EXPECT_EQ(pixel_at(w, 99, 79), kFrame);
}

TEST_F(RetainedTest, DirtyModeCopiesOnlyTheClippedRectangle) {
  xf::render_mode_state() = xf::kDirty;
  Window w = captured_window();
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

TEST_F(RetainedTest, ResizeInvalidatesTheFrame) {
  Window w = captured_window();
  Pixmap old = xf::retained_scene().pixmap;
  XResizeWindow(dpy(), w, 120, 90);
  XEvent ev;
  XWindowEvent(dpy(), w, StructureNotifyMask, &ev);
  EXPECT_FALSE(xf::retained_present(dpy(), w, 0, 0, 120, 90));
  EXPECT_FALSE(xf::retained_scene().valid);
  fill(w, kFrame, 120, 90);  // the full redraw
  xf::retained_capture(dpy(), w);
  EXPECT_NE(xf::retained_scene().pixmap, old);
  EXPECT_EQ(xf::retained_scene().width, 120);
  EXPECT_EQ(xf::retained_scene().height, 90);
  fill(w, kLost, 120, 90);
  EXPECT_TRUE(xf::retained_present(dpy(), w, 0, 0, 120, 90));
  XSync(dpy(), False);
  EXPECT_EQ(pixel_at(w, 119, 89), kFrame);
}

TEST_F(RetainedTest, UnmappedWindowIsNotCaptured) {
  Window w = map_window(100, 80, kFrame);
  EXPECT_FALSE(xf::retained_present(dpy(), w, 0, 0, 100, 80));
  XUnmapWindow(dpy(), w);
  XSync(dpy(), False);
  xf::retained_capture(dpy(), w);
  EXPECT_EQ(xf::retained_scene().pixmap, 0u);
  EXPECT_FALSE(xf::retained_present(dpy(), w, 0, 0, 100, 80));
}

TEST_F(RetainedTest, AnotherWindowIsNotServedTheFrame) {
  Window w = captured_window();
  Window other = map_window(100, 80, kLost);
  EXPECT_FALSE(xf::retained_present(dpy(), other, 0, 0, 100, 80));
  xf::retained_capture(dpy(), other);
  EXPECT_EQ(xf::retained_scene().window, other);
  EXPECT_FALSE(xf::retained_present(dpy(), w, 0, 0, 100, 80));
}

}  // namespace
