// Graphics contexts: plain records, applied to a DC for the length of one
// drawing call: the DC's own pen and brush in the foreground (a geometric
// pen made for the call where the line needs one), the clip region the GC
// keeps, and the raster operation.
#include "x11_win32_impl.h"

namespace x11_win32 {

// Null for the thin solid line, which the DC's own pen draws in the
// foreground: nothing to create and delete per call, the common case.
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
    return nullptr;
  const LOGBRUSH brush = {BS_SOLID, c, 0};
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | style | cap | join, static_cast<DWORD>(width), &brush, 0,
                          nullptr);
  return pen ? pen : CreatePen(PS_SOLID, width, c);
}

// The union of rects[begin, end): regions of a few rectangles at a time,
// merged in pairs, so a mask of many runs costs n log n, not n squared.
static HRGN union_of(const std::vector<RECT>& rects, size_t begin, size_t end) {
  const size_t kChunk = 64;
  if (end - begin <= kChunk) {
    struct {
      RGNDATAHEADER header;
      RECT rects[kChunk];
    } data = {};
    data.header.dwSize = sizeof data.header;
    data.header.iType = RDH_RECTANGLES;
    data.header.nCount = static_cast<DWORD>(end - begin);
    data.header.nRgnSize = static_cast<DWORD>((end - begin) * sizeof(RECT));
    RECT bound = {0, 0, 0, 0};
    for (size_t i = begin; i < end; ++i) {
      data.rects[i - begin] = rects[i];
      UnionRect(&bound, &bound, &rects[i]);
    }
    data.header.rcBound = bound;
    return ExtCreateRegion(nullptr, static_cast<DWORD>(sizeof data.header + data.header.nRgnSize),
                           reinterpret_cast<const RGNDATA*>(&data));
  }
  const size_t middle = begin + (end - begin) / 2;
  HRGN left = union_of(rects, begin, middle);
  HRGN right = union_of(rects, middle, end);
  if (left && right) CombineRgn(left, left, right, RGN_OR);
  if (right) DeleteObject(right);
  return left;
}

HRGN region_of(const std::vector<RECT>& rects) { return union_of(rects, 0, rects.size()); }

// The clip area at origin 0 as rectangles; false for no clipping.
static bool clip_rects_of(const _XGC& gc, std::vector<RECT>& out) {
  if (gc.clip_mask != None) {
    const DrawableImpl* mask = find_drawable(gc.clip_mask);
    if (!mask || !mask->pixels) return false;
    // Maximal runs of non-zero pixels, row by row.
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
        out.push_back({x0, y, x, y + 1});
      }
    }
    return true;
  }
  if (!gc.has_clip_rects) return false;
  for (const XRectangle& r : gc.clip_rects)
    if (r.width > 0 && r.height > 0) out.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
  return true;
}

// The GC's clip region at origin 0, built once per change of the mask or
// rectangles; null for no clipping. An empty region clips everything away.
static HRGN clip_region(_XGC& gc) {
  if (!gc.clip_built) {
    std::vector<RECT> rects;
    HRGN region = nullptr;
    if (clip_rects_of(gc, rects))
      region = rects.empty() ? CreateRectRgn(0, 0, 0, 0) : region_of(rects);
    gc.clip_region.reset(region);
    gc.clip_built = true;
    gc.clip_id = ++layer().last_clip_id;
  }
  return gc.clip_region.get();
}

// A clip origin beyond GDI's reach puts the region beyond every buffer.
static int clip_offset(int origin) {
  return static_cast<int>(std::max(-kGdiReach, std::min<long long>(kGdiReach, origin)));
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

Applied apply_gc(DrawableImpl& d, _XGC& gc, bool outline) {
  HDC hdc = d.hdc;
  DcState& st = d.dc_state;
  const bool fresh = !st.known;
  st.known = true;
  const COLORREF c = colorref(gc.foreground);
  // The DC's own pen and brush take the foreground: no GDI object is made
  // and deleted per call but a geometric pen.
  HPEN pen = make_pen(gc);
  HGDIOBJ want_pen = pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(DC_PEN);
  if (fresh || st.pen != want_pen) SelectObject(hdc, want_pen);
  st.pen = want_pen;
  if (fresh || st.pen_colour != c) SetDCPenColor(hdc, c);
  st.pen_colour = c;
  HBRUSH ink = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
  HBRUSH brush = outline ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)) : ink;
  if (fresh || st.brush != brush) SelectObject(hdc, brush);
  st.brush = brush;
  if (fresh || st.brush_colour != c) SetDCBrushColor(hdc, c);
  st.brush_colour = c;
  if (fresh) SetBkMode(hdc, TRANSPARENT);
  if (fresh || st.text_colour != c) SetTextColor(hdc, c);
  st.text_colour = c;
  const COLORREF back = colorref(gc.background);
  if (fresh || st.back_colour != back) SetBkColor(hdc, back);
  st.back_colour = back;
  // A GC without a loaded font draws with the DC's first font, GDI's own.
  auto font = layer().fonts.find(gc.font);
  HFONT want_font = font != layer().fonts.end() && font->second.hfont
                        ? font->second.hfont
                        : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  if (fresh || st.font != want_font) SelectObject(hdc, want_font);
  st.font = want_font;
  // Selecting copies the region, which the GC keeps for the next call.
  HRGN clip = clip_region(gc);
  const unsigned long clip_id = clip ? gc.clip_id : 0;
  const int ox = clip_offset(gc.clip_x_origin), oy = clip_offset(gc.clip_y_origin);
  if (fresh || st.clip_id != clip_id || (clip && (st.clip_x != ox || st.clip_y != oy))) {
    SelectClipRgn(hdc, clip);
    if (clip) OffsetClipRgn(hdc, ox, oy);
  }
  st.clip_id = clip_id;
  st.clip_x = ox;
  st.clip_y = oy;
  const int rop = rop2_of(gc.function);
  if (fresh || st.rop != rop) SetROP2(hdc, rop);
  st.rop = rop;
  return Applied{pen, brush, ink, &d, clip != nullptr, hdc};
}

void forget_font(HFONT font) {
  for (auto& d : layer().drawables)
    if (d->hdc && d->dc_state.font == font) {
      SelectObject(d->hdc, GetStockObject(SYSTEM_FONT));
      d->dc_state.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    }
}

Applied::~Applied() {
  if (!hdc) return;
  if (pen) {
    // The DC's own pen goes back in, so the pen can go.
    SelectObject(hdc, GetStockObject(DC_PEN));
    target->dc_state.pen = GetStockObject(DC_PEN);
    DeleteObject(pen);
  }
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
    gc->clip_built = false;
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
    g.clip_built = false;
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
  // A negative count is X's BadValue: the GC stays as it was.
  if (n < 0) return 1;
  return set_gc(gc, [&](_XGC& g) {
    g.clip_built = false;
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
