// Pixmaps: drawables with a back buffer and no Win32 window, and copies
// between any two drawables.
#include "x11_win32_impl.h"

using namespace x11_win32;

extern "C" {

Pixmap XCreatePixmap(Display*, Drawable, unsigned int width, unsigned int height,
                     unsigned int depth) {
  LayerLock lock(layer().mu);
  auto d = std::make_unique<DrawableImpl>();
  // Every pixmap stores 32-bit pixels; the depth is only reported back.
  d->depth = depth;
  if (!make_dib(*d, width, height)) return 0;
  fill_pixels(*d, 0, 0, d->width, d->height, 0);
  layer().drawables.push_back(std::move(d));
  return layer().drawables.size();
}

Pixmap XCreateBitmapFromData(Display* display, Drawable d, const char* data, unsigned int width,
                             unsigned int height) {
  // Held across creation and filling: were the display closed and opened
  // again between the two, the new number could name another drawable.
  LayerLock lock(layer().mu);
  const Pixmap pixmap = XCreatePixmap(display, d, width, height, 1);
  DrawableImpl* bitmap = find_drawable(pixmap);
  if (!bitmap || !data) return pixmap;
  // Rows of `data` are padded to whole bytes, least significant bit first.
  const size_t row_bytes = (size_t{width} + 7) / 8;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  for (size_t i = 0; i < height; ++i)
    for (size_t j = 0; j < width; ++j)
      bitmap->pixels[i * width + j] = (bytes[i * row_bytes + j / 8] >> (j % 8)) & 1;
  return pixmap;
}

int XFreePixmap(Display*, Pixmap pixmap) {
  LayerLock lock(layer().mu);
  DrawableImpl* d = find_drawable(pixmap);
  if (!d || d->is_window || d->is_root) return 0;
  // The number stays allocated: drawing into it fails from now on.
  free_buffer(*d);
  d->width = 0;
  d->height = 0;
  return 1;
}

int XCopyArea(Display*, Drawable src, Drawable dest, GC gc, int src_x, int src_y,
              unsigned int width, unsigned int height, int dest_x, int dest_y) {
  LayerLock lock(layer().mu);  // held from the source's lookup to the copy
  const DrawableImpl* from = find_drawable(src);
  DrawableImpl* to = find_drawable(dest);
  if (!from || !from->hdc || !to) return 0;
  // What lies inside both buffers, in destination coordinates: what X
  // copies, and all that GDI is handed, whatever the sizes asked for.
  const long long dx = static_cast<long long>(dest_x) - src_x;
  const long long dy = static_cast<long long>(dest_y) - src_y;
  Box part = intersect(box_of(src_x, src_y, width, height), buffer_box(*from));
  part = intersect({part.x0 + dx, part.y0 + dy, part.x1 + dx, part.y1 + dy}, buffer_box(*to));
  // Into a window without clipping: the pixels themselves, so that only
  // those that change are presented. A copy within one drawable may
  // overlap itself, which BitBlt handles.
  const GC copy_gc = gc_or_default(gc);
  if (copy_gc && to->is_window && to != from && !gc_clips(copy_gc) && from->pixels &&
      to->pixels) {
    if (!part.empty()) add_damage(*to, copy_changed_pixels(*from, *to, part, dx, dy));
    return 1;
  }
  // Only the GC's clip region matters to a copy; an outline takes no brush.
  return with_gc(dest, gc, true, [&](HDC hdc, const _XGC&, const Applied&, const Box&) {
    // From the source's back buffer, so a covered window copies in full.
    if (!part.empty())
      BitBlt(hdc, static_cast<int>(part.x0), static_cast<int>(part.y0),
             static_cast<int>(part.width()), static_cast<int>(part.height()), from->hdc,
             static_cast<int>(part.x0 - dx), static_cast<int>(part.y0 - dy), SRCCOPY);
    return part;
  });
}

}  // extern "C"
