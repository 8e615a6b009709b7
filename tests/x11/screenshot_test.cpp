// Screenshots of real windows on Xvfb, read back through an independent
// PNG decoder. gtest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include "screenshot.h"

#include <filesystem>

#include "png_decode.h"
#include "temp_dir.h"
#include "x_test.h"

namespace {

struct Rect {
  int x, y, width, height;
  unsigned long pixel;
};

class ScreenshotTest : public XTest {
 protected:
  // Paints the rectangles over the window's background and waits until the
  // server has drawn them.
  void paint(Window w, const std::vector<Rect>& rects) {
    GC gc = XCreateGC(dpy(), w, 0, nullptr);
    for (const Rect& r : rects) {
      XSetForeground(dpy(), gc, r.pixel);
      XFillRectangle(dpy(), w, gc, r.x, r.y, static_cast<unsigned>(r.width),
                     static_cast<unsigned>(r.height));
    }
    XFreeGC(dpy(), gc);
    XSync(dpy(), False);
  }
  TempDir dir;
  std::string err;
};

TEST_F(ScreenshotTest, FileHoldsTheWindowsPixelsAtItsOwnSize) {
  const int width = 67, height = 41;  // odd sizes: no row padding hides a stride error
  const unsigned long background = 0x204080;
  const std::vector<Rect> rects = {
      {0, 0, 10, 10, 0xFF0000},
      {57, 31, 10, 10, 0x00FF00},
      {0, 20, width, 1, 0xFFFFFF},
      {30, 5, 1, 30, 0x010203},  // three different channel values
  };
  Window w = map_window(width, height, background);
  paint(w, rects);
  // The size passed is only for a window whose attributes cannot be read.
  const std::string path = dir / "shots/window.png";
  ASSERT_TRUE(pv_screenshot_window(dpy(), w, 1, 1, path, err)) << err;

  DecodedPng d = decode_png(path);
  ASSERT_TRUE(d.ok) << d.error;
  ASSERT_EQ(d.width, width);
  ASSERT_EQ(d.height, height);
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned long want = background;
      for (const Rect& r : rects)
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) want = r.pixel;
      const unsigned char* p = &d.rgb[3 * (static_cast<size_t>(y) * width + x)];
      unsigned long got = static_cast<unsigned long>(p[0]) << 16 | p[1] << 8 | p[2];
      if (got != want && wrong++ < 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << got << ", want "
                      << want;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(pixel_at(w, 30, 5), 0x010203u) << "the window itself, to rule out a wrong expectation";
}

TEST_F(ScreenshotTest, SolidBlackWindowWritesNoFile) {
  Window w = map_window(32, 24, PVXBlackPixel(dpy(), screen()));
  const std::string path = dir / "black.png";
  EXPECT_FALSE(pv_screenshot_window(dpy(), w, 32, 24, path, err));
  EXPECT_EQ(err, "screenshot is solid black after retries");
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Not mapped, so there is nothing to read back: the window path lets that
// protocol error go and the capture fails instead of the process ending.
TEST_F(ScreenshotTest, UnreadableWindowFailsWithoutAFile) {
  pv_x11_soft_read_errors();
  Window w =
      XCreateSimpleWindow(dpy(), PVXRootWindow(dpy(), screen()), 0, 0, 40, 30, 0, 0, 0xFFFFFF);
  const std::string path = dir / "unmapped.png";
  EXPECT_FALSE(pv_screenshot_window(dpy(), w, 40, 30, path, err));
  EXPECT_EQ(err, "XGetImage failed");
  EXPECT_FALSE(std::filesystem::exists(path));
  XDestroyWindow(dpy(), w);
}

}  // namespace
