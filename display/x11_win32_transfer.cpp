// Images into back buffers and back buffers into new images.
#include "x11_win32_impl.h"

#include <cstdlib>

namespace x11_win32 {

namespace {

// The image pixel at (x, y), 0 where that lies outside the image.
uint32_t source_pixel(XImage* image, long long x, long long y) {
  if (x < 0 || y < 0 || x >= image->width || y >= image->height) return 0;
  return static_cast<uint32_t>(XGetPixel(image, static_cast<int>(x), static_cast<int>(y)));
}

bool clipped(const _XGC* gc) { return gc && (gc->clip_mask != None || gc->has_clip_rects); }

// Through a temporary buffer of the destination's size and BitBlt, which
// the GC's clip region limits. The image pixel for buffer pixel (x, y) is
// (x + dx, y + dy).
int put_clipped(DrawableImpl& d, _XGC& gc, XImage* image, const Box& dest, long long dx,
                long long dy) {
  DrawableImpl temporary;
  if (!make_dib(temporary, dest.width(), dest.height())) return 0;
  uint32_t* out = temporary.pixels;
  for (long long y = dest.y0; y < dest.y1; ++y)
    for (long long x = dest.x0; x < dest.x1; ++x) *out++ = source_pixel(image, x + dx, y + dy);
  {
    Applied applied = apply_gc(d, gc, true);
    BitBlt(d.hdc, static_cast<int>(dest.x0), static_cast<int>(dest.y0), temporary.width,
           temporary.height, temporary.hdc, 0, 0, SRCCOPY);
  }
  add_damage(d, dest);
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
  // Only the part inside the buffer is visited: the cost is the overlap's,
  // however large the rectangle asked for.
  const Box dest = intersect(box_of(dest_x, dest_y, width, height), buffer_box(*d));
  if (dest.empty()) return 1;
  const long long dx = static_cast<long long>(src_x) - dest_x;
  const long long dy = static_cast<long long>(src_y) - dest_y;
  if (clipped(gc)) return put_clipped(*d, *gc, image, dest, dx, dy);
  // Unclipped: straight into the buffer, no raster operation. Depth-1
  // images store their 0s and 1s as they are.
  for (long long y = dest.y0; y < dest.y1; ++y) {
    uint32_t* row = d->pixels + y * d->width;
    for (long long x = dest.x0; x < dest.x1; ++x) row[x] = source_pixel(image, x + dx, y + dy);
  }
  add_damage(*d, dest);
  return 1;
}

XImage* XGetImage(Display*, Drawable drawable, int x, int y, unsigned int width,
                  unsigned int height, unsigned long, int format) {
  LayerLock lock(layer().mu);
  const DrawableImpl* d = find_drawable(drawable);
  if (!d || !d->pixels) return nullptr;
  // As in Xlib, a rectangle not wholly inside the drawable is refused; the
  // image is then never larger than the buffer it is read from.
  const Box from = box_of(x, y, width, height);
  if (from.empty() || !contains(buffer_box(*d), from)) return nullptr;
  // XDestroyImage releases the data with free.
  uint32_t* out = static_cast<uint32_t*>(std::malloc(size_t{width} * height * 4));
  if (!out) return nullptr;
  XImage* image = new_image(width, height, 32, format, reinterpret_cast<char*>(out), 32, 0);
  if (!image) {
    std::free(out);
    return nullptr;
  }
  // The buffer's values as they are; readers mask them to 24 bits.
  for (long long j = from.y0; j < from.y1; ++j, out += width)
    std::copy_n(d->pixels + j * d->width + from.x0, width, out);
  return image;
}

}  // extern "C"
