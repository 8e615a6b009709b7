// Graphics contexts: plain records, turned into GDI pens, brushes, clip
// regions and raster operations only for the length of one drawing call.
#include "x11_win32_impl.h"

namespace x11_win32 {


static HPEN make_pen(const _XGC& gc) {
  const COLORREF c = colorref(gc.foreground);
  const int width = std::max(gc.line_width, 1);
  const DWORD style =
      gc.line_style == LineOnOffDash || gc.line_style == LineDoubleDash ? PS_DASH : PS_SOLID;
  const DWORD cap = gc.cap_style == CapRound        ? PS_ENDCAP_ROUND
                    : gc.cap_style == CapProjecting ? PS_ENDCAP_SQUARE
                                                    : PS_ENDCAP_FLAT;
  const DWORD join = gc.join_style == JoinRound   ? PS_JOIN_ROUND
                     : gc.join_style == JoinBevel ? PS_JOIN_BEVEL
                                                  : PS_JOIN_MITER;
  // The default GC's thin solid line: the cosmetic pen draws it exactly.
  if (style == PS_SOLID && cap == PS_ENDCAP_FLAT && join == PS_JOIN_MITER && gc.line_width <= 1)
    return CreatePen(PS_SOLID, 1, c);
  const LOGBRUSH brush = {BS_SOLID, c, 0};
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | style | cap | join, static_cast<DWORD>(width), &brush, 0,
                          nullptr);
  return pen ? pen : CreatePen(PS_SOLID, width, c);
}

static void add_rect(HRGN region, long long left, long long top, long long right,
                     long long bottom) {
  HRGN part = CreateRectRgn(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                            static_cast<int>(bottom));
  CombineRgn(region, region, part, RGN_OR);
  DeleteObject(part);
}

// Null for no clipping; an empty region clips everything away.
static HRGN make_clip(const _XGC& gc) {
  const long long ox = gc.clip_x_origin, oy = gc.clip_y_origin;
  if (gc.clip_mask != None) {
    const DrawableImpl* mask = find_drawable(gc.clip_mask);
    if (!mask || !mask->pixels) return nullptr;
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < mask->height; ++y) {
      const uint32_t* row = mask->pixels + static_cast<size_t>(y) * mask->width;
      // A pixel is its low 24 bits; GDI may leave the unused top byte set.
      auto on = [row](int x) { return (row[x] & 0xFFFFFF) != 0; };
      for (int x = 0; x < mask->width;) {
        if (!on(x)) {
          ++x;
          continue;
        }
        const int x0 = x;
        while (x < mask->width && on(x)) ++x;
        add_rect(region, x0 + ox, y + oy, x + ox, y + 1 + oy);
      }
    }
    return region;
  }
  if (!gc.has_clip_rects) return nullptr;
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  for (const XRectangle& r : gc.clip_rects)
    add_rect(region, r.x + ox, r.y + oy, r.x + ox + r.width, r.y + oy + r.height);
  return region;
}

static int rop2_of(int function) {
  switch (function) {
    case GXclear: return R2_BLACK;
    case GXnoop: return R2_NOP;
    case GXxor: return R2_XORPEN;
    case GXinvert: return R2_NOT;
    case GXset: return R2_WHITE;
    default: return R2_COPYPEN;
  }
}

Applied apply_gc(DrawableImpl& d, const _XGC& gc, bool outline) {
  HDC hdc = d.hdc;
  HPEN pen = make_pen(gc);
  HBRUSH brush = outline ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))
                         : CreateSolidBrush(colorref(gc.foreground));
  HGDIOBJ old_pen = SelectObject(hdc, pen);
  HGDIOBJ old_brush = SelectObject(hdc, brush);
  SetTextColor(hdc, colorref(gc.foreground));
  SetBkColor(hdc, colorref(gc.background));
  SetBkMode(hdc, TRANSPARENT);
  HGDIOBJ old_font = nullptr;
  auto font = layer().fonts.find(gc.font);
  if (font != layer().fonts.end() && font->second.hfont) old_font = SelectObject(hdc, font->second.hfont);
  HRGN clip = make_clip(gc);
  SelectClipRgn(hdc, clip);
  const int old_rop = SetROP2(hdc, rop2_of(gc.function));
  return Applied{pen, brush, clip, old_pen, old_brush, old_font, old_rop, hdc};
}

Applied::~Applied() {
  if (!hdc) return;
  SelectObject(hdc, old_pen);
  SelectObject(hdc, old_brush);
  if (old_font) SelectObject(hdc, old_font);
  SelectClipRgn(hdc, nullptr);
  SetROP2(hdc, old_rop);
  for (HGDIOBJ created :
       {static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(brush), static_cast<HGDIOBJ>(clip)})
    if (created) DeleteObject(created);
  // Windows may batch GDI calls per thread; the layer reads and writes the
  // DIB's memory directly (read-backs, images, clearing), possibly on another
  // thread, so no drawing call leaves work queued.
  GdiFlush();
}

// Runs `set` on a GC under the lock; a null GC is accepted and left alone.
template <typename Set>
static int set_gc(GC gc, Set set) {
  LayerLock lock(layer().mu);
  if (gc) set(*gc);
  return 1;
}

}  // namespace x11_win32

using namespace x11_win32;

extern "C" {

GC XCreateGC(Display* display, Drawable, unsigned long valuemask, XGCValues* values) {
  LayerLock lock(layer().mu);
  layer().gcs.push_back(std::make_unique<_XGC>());
  GC gc = layer().gcs.back().get();
  if (values && valuemask) XChangeGC(display, gc, valuemask, values);
  return gc;
}

int XChangeGC(Display*, GC gc, unsigned long valuemask, XGCValues* values) {
  LayerLock lock(layer().mu);
  if (!gc || !values) return 0;
  // Plane mask, fill, tile, stipple, subwindow mode, exposures and dashes
  // have no GDI counterpart here and are accepted without effect.
  if (valuemask & GCFunction) gc->function = values->function;
  if (valuemask & GCForeground) gc->foreground = values->foreground;
  if (valuemask & GCBackground) gc->background = values->background;
  if (valuemask & GCLineWidth) gc->line_width = values->line_width;
  if (valuemask & GCLineStyle) gc->line_style = values->line_style;
  if (valuemask & GCCapStyle) gc->cap_style = values->cap_style;
  if (valuemask & GCJoinStyle) gc->join_style = values->join_style;
  if (valuemask & GCFont) gc->font = values->font;
  if (valuemask & GCClipXOrigin) gc->clip_x_origin = values->clip_x_origin;
  if (valuemask & GCClipYOrigin) gc->clip_y_origin = values->clip_y_origin;
  if (valuemask & GCClipMask) {
    gc->clip_mask = values->clip_mask;
    gc->has_clip_rects = false;
  }
  if (valuemask & GCArcMode) gc->arc_mode = values->arc_mode;
  return 1;
}

int XFreeGC(Display*, GC gc) {
  LayerLock lock(layer().mu);
  auto it = std::find_if(layer().gcs.begin(), layer().gcs.end(),
                         [gc](const std::unique_ptr<_XGC>& owned) { return owned.get() == gc; });
  if (it == layer().gcs.end()) return 0;
  if (layer().display && layer().display->default_gc == gc) layer().display->default_gc = nullptr;
  layer().gcs.erase(it);
  return 1;
}

int XSetForeground(Display*, GC gc, unsigned long foreground) {
  return set_gc(gc, [&](_XGC& g) { g.foreground = foreground; });
}

int XSetBackground(Display*, GC gc, unsigned long background) {
  return set_gc(gc, [&](_XGC& g) { g.background = background; });
}

int XSetFont(Display*, GC gc, Font font) {
  return set_gc(gc, [&](_XGC& g) { g.font = font; });
}

int XSetFunction(Display*, GC gc, int function) {
  return set_gc(gc, [&](_XGC& g) { g.function = function; });
}

int XSetLineAttributes(Display*, GC gc, unsigned int line_width, int line_style, int cap_style,
                       int join_style) {
  return set_gc(gc, [&](_XGC& g) {
    g.line_width = static_cast<int>(line_width);
    g.line_style = line_style;
    g.cap_style = cap_style;
    g.join_style = join_style;
  });
}

int XSetClipMask(Display*, GC gc, Pixmap pixmap) {
  return set_gc(gc, [&](_XGC& g) {
    g.clip_mask = pixmap;
    g.has_clip_rects = false;
  });
}

int XSetClipOrigin(Display*, GC gc, int clip_x_origin, int clip_y_origin) {
  return set_gc(gc, [&](_XGC& g) {
    g.clip_x_origin = clip_x_origin;
    g.clip_y_origin = clip_y_origin;
  });
}

int XSetClipRectangles(Display*, GC gc, int clip_x_origin, int clip_y_origin,
                       XRectangle* rectangles, int n, int) {
  return set_gc(gc, [&](_XGC& g) {
    g.clip_mask = None;
    g.clip_x_origin = clip_x_origin;
    g.clip_y_origin = clip_y_origin;
    if (rectangles && n > 0)
      g.clip_rects.assign(rectangles, rectangles + n);
    else
      g.clip_rects.clear();  // an empty list: nothing is drawn
    g.has_clip_rects = true;
  });
}

}  // extern "C"
