// Client-side images: the XImage record over pixel memory the image owns.
#include "x11_win32_impl.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace x11_win32 {

XImage* new_image(unsigned width, unsigned height, unsigned depth, int format, char* data,
                  int bitmap_pad, int bytes_per_line) {
  const bool bitmap = depth < 2;
  // In 64 bits, so a wide image cannot wrap to a short row; refused, as
  // Xlib refuses, when a row would not hold the width or a size does not
  // fit the record's int fields.
  const long long row = bitmap ? (width + 7LL) / 8 : width * 4LL;
  if (width > INT_MAX || height > INT_MAX || row > INT_MAX || bytes_per_line < 0 ||
      (bytes_per_line != 0 && bytes_per_line < row))
    return nullptr;
  // XDestroyImage releases the record and its data with free.
  XImage* image = static_cast<XImage*>(std::calloc(1, sizeof(XImage)));
  if (!image) return nullptr;
  image->width = static_cast<int>(width);
  image->height = static_cast<int>(height);
  image->format = format;
  image->data = data;
  image->byte_order = LSBFirst;
  image->bitmap_unit = 32;
  image->bitmap_bit_order = LSBFirst;
  image->bitmap_pad = bitmap_pad ? bitmap_pad : 32;
  image->depth = static_cast<int>(depth);
  image->bits_per_pixel = bitmap ? 1 : 32;
  image->bytes_per_line = bytes_per_line ? bytes_per_line : static_cast<int>(row);
  image->red_mask = 0xFF0000;
  image->green_mask = 0x00FF00;
  image->blue_mask = 0x0000FF;
  return image;
}

// The byte that holds pixel (x, y), or null outside the image.
static unsigned char* pixel_at(const XImage* image, int x, int y) {
  if (!image || !image->data || x < 0 || y < 0 || x >= image->width || y >= image->height)
    return nullptr;
  unsigned char* row = reinterpret_cast<unsigned char*>(image->data) +
                       static_cast<size_t>(y) * static_cast<size_t>(image->bytes_per_line);
  return image->bits_per_pixel == 1 ? row + x / 8 : row + static_cast<size_t>(x) * 4;
}

}  // namespace x11_win32

using namespace x11_win32;

extern "C" {

XImage* XCreateImage(Display*, Visual*, unsigned int depth, int format, int offset, char* data,
                     unsigned int width, unsigned int height, int bitmap_pad, int bytes_per_line) {
  XImage* image = new_image(width, height, depth, format, data, bitmap_pad, bytes_per_line);
  if (image) image->xoffset = offset;
  return image;
}

int XDestroyImage(XImage* ximage) {
  if (!ximage) return 0;
  std::free(ximage->data);
  std::free(ximage);
  return 1;
}

unsigned long XGetPixel(XImage* ximage, int x, int y) {
  const unsigned char* at = pixel_at(ximage, x, y);
  if (!at) return 0;
  if (ximage->bits_per_pixel == 1) return (*at >> (x % 8)) & 1;
  uint32_t value;
  std::memcpy(&value, at, 4);
  return value & 0xFFFFFF;  // the top byte is no part of the pixel
}

int XPutPixel(XImage* ximage, int x, int y, unsigned long pixel) {
  unsigned char* at = pixel_at(ximage, x, y);
  if (!at) return 0;
  if (ximage->bits_per_pixel == 1) {
    const unsigned char bit = static_cast<unsigned char>(1u << (x % 8));
    *at = pixel ? *at | bit : *at & ~bit;
  } else {
    const uint32_t value = static_cast<uint32_t>(pixel);
    std::memcpy(at, &value, 4);
  }
  return 1;
}

}  // extern "C"
