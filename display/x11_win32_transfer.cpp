// Images into back buffers and back buffers into new images.
#include "x11_win32_impl.h"

#include <cstdlib>

namespace x11_win32 {

namespace {

// The image pixel at (x, y), 0 where that lies outside the image.
unsigned long source_pixel(XImage* image, long long x, long long y) {
  if (x < 0 || y < 0 || x >= image->width || y >= image->height) return 0;
  return XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
}

bool clipped(const _XGC* gc) { return gc && (gc->clip_mask != None || gc->has_clip_rects); }

// Through a temporary buffer and BitBlt, which the GC's clip region limits.
int put_clipped(DrawableImpl& d, const _XGC& gc, XImage* image, int src_x, int src_y, int dest_x,
                int dest_y, unsigned width, unsigned height) {
  DrawableImpl temporary;
  if (!make_dib(temporary, static_cast<int>(width), static_cast<int>(height))) return 0;
  uint32_t* out = temporary.pixels;
  for (long long i = 0; i < height; ++i)
    for (long long m = 0; m < width; ++m)
      *out++ = static_cast<uint32_t>(source_pixel(image, src_x + m, src_y + i));
  {
    Applied applied = apply_gc(d, gc, true);
    BitBlt(d.hdc, dest_x, dest_y, static_cast<int>(width), static_cast<int>(height), temporary.hdc,
           0, 0, SRCCOPY);
  }
  free_buffer(temporary);
  return 1;
}

}  // namespace

}  // namespace x11_win32

using namespace x11_win32;

extern "C" {

int XPutImage(Display*, Drawable drawable, GC gc, XImage* image, int src_x, int src_y, int dest_x,
              int dest_y, unsigned int width, unsigned int height) {
  LayerLock lock(layer().mu);
  DrawableImpl* d = find_drawable(drawable);
  gc = gc_or_default(gc);
  if (!d || !d->pixels || !image || !image->data) return 0;
  if (clipped(gc)) return put_clipped(*d, *gc, image, src_x, src_y, dest_x, dest_y, width, height);
  // Unclipped: straight into the buffer, no raster operation. Depth-1
  // images store their 0s and 1s as they are.
  for (long long i = 0; i < height; ++i) {
    const long long y = dest_y + i;
    if (y < 0 || y >= d->height) continue;
    for (long long m = 0; m < width; ++m) {
      const long long x = dest_x + m;
      if (x >= 0 && x < d->width)
        d->pixels[y * d->width + x] =
            static_cast<uint32_t>(source_pixel(image, src_x + m, src_y + i));
    }
  }
  return 1;
}

XImage* XGetImage(Display*, Drawable drawable, int x, int y, unsigned int width,
                  unsigned int height, unsigned long, int format) {
  LayerLock lock(layer().mu);
  const DrawableImpl* d = find_drawable(drawable);
  if (!d || !d->pixels) return nullptr;
  // XDestroyImage releases the data with free.
  uint32_t* out = static_cast<uint32_t*>(std::malloc(size_t{width} * height * 4));
  if (!out) return nullptr;
  XImage* image = new_image(width, height, 32, format, reinterpret_cast<char*>(out), 32, 0);
  if (!image) {
    std::free(out);
    return nullptr;
  }
  // The buffer's values as they are; readers mask them to 24 bits.
  for (long long j = y; j < static_cast<long long>(y) + height; ++j)
    for (long long k = x; k < static_cast<long long>(x) + width; ++k)
      *out++ = k >= 0 && k < d->width && j >= 0 && j < d->height ? d->pixels[j * d->width + k] : 0;
  return image;
}

}  // extern "C"
