/*
 * Opens one X server and one connection before the first test and shares them with every fixture
 * through static members. Windows and pixmaps a test makes here are recorded in its fixture and
 * released in its TearDown.
 */
#include "x_test.h"

#include "png.h"
#include "screenshot.h"

XvfbServer XvfbEnvironment::server_;
Display* XvfbEnvironment::display_ = nullptr;

void XvfbEnvironment::SetUp() {
  std::string error;
  display_ = server_.open(error);
  ASSERT_NE(display_, nullptr) << error;
}

void XvfbEnvironment::TearDown() {
  // Close first, while the server still answers: Xlib's default handler ends the process when a
  // connection breaks.
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
  server_.stop();
}

Window XTest::map_window(int width, int height, unsigned long background) {
  Window w = XCreateSimpleWindow(dpy(), PVXRootWindow(dpy(), screen()), 0, 0, width, height, 0,
                                 PVXBlackPixel(dpy(), screen()), background);
  windows_.push_back(w);
  // Selected before mapping, or the first Expose could go unreported and the wait below would
  // block forever.
  XSelectInput(dpy(), w, ExposureMask | StructureNotifyMask);
  XMapWindow(dpy(), w);
  XEvent ev;
  XWindowEvent(dpy(), w, ExposureMask, &ev);
  return w;
}

Pixmap XTest::pixmap(int width, int height, unsigned long ground, int depth) {
  if (depth == 0) depth = PVXDefaultDepth(dpy(), screen());
  Pixmap p = XCreatePixmap(dpy(), PVXRootWindow(dpy(), screen()), width, height, depth);
  pixmaps_.push_back(p);
  // A GC only fits drawables of its own depth, so it is made from the pixmap, not taken from the
  // screen.
  GC g = XCreateGC(dpy(), p, 0, nullptr);
  XSetForeground(dpy(), g, ground);
  XFillRectangle(dpy(), p, g, 0, 0, width, height);
  XFreeGC(dpy(), g);
  return p;
}

void XTest::TearDown() {
  for (Window w : windows_) XDestroyWindow(dpy(), w);
  for (Pixmap p : pixmaps_) XFreePixmap(dpy(), p);
  windows_.clear();
  pixmaps_.clear();
  // True also discards queued events, so none reach the next test.
  XSync(dpy(), True);
}

std::vector<uint32_t> XTest::pixels(Drawable d, int x, int y, int width, int height) {
  std::vector<uint32_t> out;
  XImage* image = XGetImage(dpy(), d, x, y, width, height, AllPlanes, ZPixmap);
  if (!image) return out;
  out.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  // The mask drops bits above the colour, as at depth 32: 0xFF204080 becomes 0x204080.
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col)
      out.push_back(static_cast<uint32_t>(XGetPixel(image, col, row) & 0xFFFFFF));
  XDestroyImage(image);
  return out;
}

unsigned long XTest::pixel_at(Drawable d, int x, int y) {
  const std::vector<uint32_t> p = pixels(d, x, y, 1, 1);
  // Masked pixels never exceed 0xFFFFFF, so ~0 cannot be a real colour.
  return p.empty() ? ~0ul : p[0];
}

bool save_png(Display* display, Drawable d, int width, int height, const std::string& path) {
  std::vector<uint8_t> rgb;
  if (!pv_capture_rgb(display, d, width, height, rgb)) return false;
  std::string err;
  return pv_write_png_rgb(path, width, height, rgb, err);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);
  return RUN_ALL_TESTS();
}
