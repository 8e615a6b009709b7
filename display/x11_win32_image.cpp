// Reading back buffers into client-side images.
#include "x11_win32_impl.h"

#include <cstdlib>
#include <cstring>

extern "C" {

XImage* XGetImage(Display*, Drawable drawable, int x, int y, unsigned int width,
                  unsigned int height, unsigned long, int format) {
  LayerLock lock(g_mu);
  const DrawableImpl* d = find_drawable(drawable);
  if (!d || !d->pixels) return nullptr;
  XImage* image = static_cast<XImage*>(std::calloc(1, sizeof(XImage)));
  if (!image) return nullptr;
  image->width = static_cast<int>(width);
  image->height = static_cast<int>(height);
  image->format = format;
  image->byte_order = LSBFirst;
  image->bitmap_unit = 32;
  image->bitmap_bit_order = LSBFirst;
  image->bitmap_pad = 32;
  image->depth = 32;
  image->bytes_per_line = static_cast<int>(width * 4);
  image->bits_per_pixel = 32;
  image->red_mask = 0xFF0000;
  image->green_mask = 0x00FF00;
  image->blue_mask = 0x0000FF;
  // XDestroyImage releases the data with free.
  uint32_t* out = static_cast<uint32_t*>(std::malloc(size_t{width} * height * 4));
  if (!out) {
    std::free(image);
    return nullptr;
  }
  image->data = reinterpret_cast<char*>(out);
  for (long long j = y; j < static_cast<long long>(y) + height; ++j)
    for (long long k = x; k < static_cast<long long>(x) + width; ++k)
      *out++ = k >= 0 && k < d->width && j >= 0 && j < d->height ? d->pixels[j * d->width + k] : 0;
  return image;
}

int XDestroyImage(XImage* ximage) {
  if (!ximage) return 0;
  std::free(ximage->data);
  std::free(ximage);
  return 1;
}

unsigned long XGetPixel(XImage* ximage, int x, int y) {
  if (!ximage || !ximage->data || x < 0 || y < 0 || x >= ximage->width || y >= ximage->height)
    return 0;
  const unsigned char* row = reinterpret_cast<const unsigned char*>(ximage->data) +
                             static_cast<size_t>(y) * ximage->bytes_per_line;
  if (ximage->bits_per_pixel == 1) return (row[x / 8] >> (x % 8)) & 1;
  uint32_t value;
  std::memcpy(&value, row + static_cast<size_t>(x) * 4, 4);
  return value & 0xFFFFFF;
}

}  // extern "C"
