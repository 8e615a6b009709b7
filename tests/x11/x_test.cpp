#include "x_test.h"

#include "screenshot.h"

XvfbServer XvfbEnvironment::server_;
Display* XvfbEnvironment::display_ = nullptr;

void XvfbEnvironment::SetUp() {
  std::string error;
  ASSERT_TRUE(server_.start(error)) << error;
  display_ = XOpenDisplay(server_.name().c_str());
  ASSERT_NE(display_, nullptr) << "cannot connect to " << server_.name();
}

void XvfbEnvironment::TearDown() {
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
  server_.stop();
}

Window XTest::map_window(int width, int height, unsigned long background) {
  Window w = XCreateSimpleWindow(dpy(), PVXRootWindow(dpy(), screen()), 0, 0, width, height, 0,
                                 PVXBlackPixel(dpy(), screen()), background);
  windows_.push_back(w);
  XSelectInput(dpy(), w, ExposureMask | StructureNotifyMask);
  XMapWindow(dpy(), w);
  XEvent ev;
  XWindowEvent(dpy(), w, ExposureMask, &ev);
  return w;
}

void XTest::TearDown() {
  for (Window w : windows_) XDestroyWindow(dpy(), w);
  windows_.clear();
  XSync(dpy(), True);
}

unsigned long XTest::pixel_at(Drawable d, int x, int y) {
  XImage* image = XGetImage(dpy(), d, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return ~0ul;
  unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

bool save_png(Display* display, Drawable d, int width, int height, const std::string& path) {
  XImage* image = XGetImage(display, d, 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) return false;
  std::vector<unsigned char> rgb;
  rgb.reserve(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      rgb.push_back(static_cast<unsigned char>(p >> 16));
      rgb.push_back(static_cast<unsigned char>(p >> 8));
      rgb.push_back(static_cast<unsigned char>(p));
    }
  XDestroyImage(image);
  std::string err;
  return pv_write_png_rgb(path, width, height, rgb, err);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);
  return RUN_ALL_TESTS();
}
