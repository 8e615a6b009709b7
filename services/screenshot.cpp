/*
 * Reads a window's pixels back from the X server as packed RGB bytes and can pass them on to the
 * PNG writer. The window capture wraps the plain drawable capture in a loop that waits, reads and
 * checks for a blank picture. The size really captured travels back through the width and height
 * references, and the PNG step relies on it matching the pixel buffer.
 */
#include "screenshot.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "png.h"

bool pv_capture_rgb(Display* display, Drawable drawable, int width, int height,
                    std::vector<uint8_t>& rgb) {
  XImage* image = XGetImage(display, drawable, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return false;
  rgb.clear();
  rgb.reserve(3 * static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      rgb.push_back(static_cast<uint8_t>(p >> 16));
      rgb.push_back(static_cast<uint8_t>(p >> 8));
      rgb.push_back(static_cast<uint8_t>(p));
    }
  XDestroyImage(image);
  return true;
}

bool pv_capture_window(Display* display, Window window, int& width, int& height,
                       std::vector<uint8_t>& rgb, std::string& err) {
  XWindowAttributes attrs;
  if (XGetWindowAttributes(display, window, &attrs)) {
    width = attrs.width;
    height = attrs.height;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    // XSync has the server handle the requests sent so far, and the pause gives the window time to
    // paint; a window that stays black costs at least 900 ms.
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!pv_capture_rgb(display, window, width, height, rgb)) {
      err = "XGetImage failed";
      return false;
    }
    if (std::any_of(rgb.begin(), rgb.end(), [](uint8_t v) { return v != 0; })) return true;
  }
  err = "screenshot is solid black after retries";
  return false;
}

bool pv_screenshot_window(Display* display, Window window, int width, int height,
                          const std::string& path, std::string& err) {
  std::vector<uint8_t> rgb;
  return pv_capture_window(display, window, width, height, rgb, err) &&
         pv_write_png_rgb(path, width, height, rgb, err);
}
