// Images into back buffers, back buffers into new images, and pixels
// written into a window only where they change it: a copy from another
// buffer, or the background of a clear.
#include "x11_win32_impl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace x11_win32 {

namespace {

// The image pixel at (x, y), 0 where that lies outside the image.
uint32_t source_pixel(XImage* image, long long x, long long y) {
  if (x < 0 || y < 0 || x >= image->width || y >= image->height) return 0;
  return static_cast<uint32_t>(XGetPixel(image, static_cast<int>(x), static_cast<int>(y)));
}

// Sixteen pixels at a time, in vector registers: a redraw that repaints the
// same frame compares nearly every pixel, and one at a time the comparison
// would cost about what presenting them does.
constexpr long long kBlock = 16;
typedef uint32_t Lanes __attribute__((vector_size(32)));

bool block_differs(const uint32_t* a, const uint32_t* b) {
  Lanes a0, a1, b0, b1;
  std::memcpy(&a0, a, sizeof a0);
  std::memcpy(&a1, a + 8, sizeof a1);
  std::memcpy(&b0, b, sizeof b0);
  std::memcpy(&b1, b + 8, sizeof b1);
  const Lanes any = (a0 ^ b0) | (a1 ^ b1);
  uint64_t words[4];
  std::memcpy(words, &any, sizeof words);
  return (words[0] | words[1] | words[2] | words[3]) != 0;
}

// The columns [first, last) of the n pixels where `a` and `b` differ; first
// == last when none does.
void differing_run(const uint32_t* a, const uint32_t* b, long long n, long long& first,
                   long long& last) {
  first = 0;
  while (first + kBlock <= n && !block_differs(a + first, b + first)) first += kBlock;
  while (first < n && a[first] == b[first]) ++first;
  last = n;
  if (first == n) return;
  while (last - kBlock > first && !block_differs(a + last - kBlock, b + last - kBlock))
    last -= kBlock;
  while (a[last - 1] == b[last - 1]) --last;
}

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

// Writes the part.width() pixels source_row(y) gives over row y of `part`
// of `to` where they differ from what it holds, and returns the box around
// those pixels.
template <typename SourceRow>
Box write_changed_rows(DrawableImpl& to, const Box& part, SourceRow source_row) {
  GdiFlush();  // GDI may still hold drawing for the buffers
  Box changed;
  for (long long y = part.y0; y < part.y1; ++y) {
    const uint32_t* source = source_row(y);
    uint32_t* row = to.pixels + y * to.width + part.x0;
    long long first = 0, last = 0;
    differing_run(source, row, part.width(), first, last);
    if (first == last) continue;
    std::copy(source + first, source + last, row + first);
    changed = united(changed, {part.x0 + first, y, part.x0 + last, y + 1});
  }
  return changed;
}

}  // namespace

bool gc_clips(const _XGC* gc) { return gc && (gc->clip_mask != None || gc->has_clip_rects); }

// Under Wine every pixel a window presents is copied into Wine's window
// surface and on to the X server, which costs more than comparing it here:
// a full redraw whose frame is mostly the one on screen presents only what
// changed.
Box copy_changed_pixels(const DrawableImpl& from, DrawableImpl& to, const Box& part, long long dx,
                        long long dy) {
  return write_changed_rows(to, part, [&](long long y) {
    return from.pixels + (y - dy) * from.width + (part.x0 - dx);
  });
}

// The same for a clear: most of a window cleared before its redraw holds
// the background already, around and between what was drawn.
Box fill_changed_pixels(DrawableImpl& d, const Box& area, unsigned long pixel) {
  const Box part = intersect(area, buffer_box(d));
  if (part.empty() || !d.pixels) return {};
  const std::vector<uint32_t> fill(static_cast<size_t>(part.width()),
                                   static_cast<uint32_t>(pixel));
  return write_changed_rows(d, part, [&](long long) { return fill.data(); });
}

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
  if (gc_clips(gc)) return put_clipped(*d, *gc, image, dest, dx, dy);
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
