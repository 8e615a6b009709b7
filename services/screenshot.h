// Window screenshots as PNG files, written by the toolkit's own encoder,
// which stores the image data uncompressed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pv_x11.h"

// Captures `window` at its current size (`width` and `height` only when its
// attributes cannot be read, and set to the captured size) into `rgb`. A
// capture that is solid black, as a window not painted yet reads back, is
// retried twice. The caller holds the display lock. False with a message in
// `err`.
bool pv_capture_window(Display* display, Window window, int& width, int& height,
                       std::vector<uint8_t>& rgb, std::string& err);

// pv_capture_window, then the PNG written to `path` (pv_write_png_rgb).
bool pv_screenshot_window(Display* display, Window window, int width, int height,
                          const std::string& path, std::string& err);

// Reads `width` x `height` of `drawable` from its top left corner into
// `rgb`, 3 bytes per pixel from the pixel's 0xRRGGBB bits, in the layout
// pv_write_png_rgb takes. False when the server gives no image.
bool pv_capture_rgb(Display* display, Drawable drawable, int width, int height,
                    std::vector<uint8_t>& rgb);
