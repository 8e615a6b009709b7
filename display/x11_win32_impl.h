// The Win32 layer's own records and state, shared by its .cpp files.
// Nothing else of the program includes this header, so it never sees a
// Win32 type; the layer's tests read its state through it.
#pragma once

// <windows.h> comes first: a Win32 record has a member named ControlMask,
// which the Xlib macro of that name would otherwise rewrite.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "pv_x11.h"
#include "x11_win32_box.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace x11_win32 {

// A GDI region owned by its holder: deleted with it or when replaced.
class OwnedRegion {
 public:
  OwnedRegion() = default;
  OwnedRegion(const OwnedRegion&) = delete;
  OwnedRegion& operator=(const OwnedRegion&) = delete;
  ~OwnedRegion() { reset(nullptr); }
  void reset(HRGN region) {
    if (region_) DeleteObject(region_);
    region_ = region;
  }
  HRGN get() const { return region_; }

 private:
  HRGN region_ = nullptr;
};

}  // namespace x11_win32

// The records behind Display and GC: pv_x11.h names them in the global
// namespace, so they live there.
struct _XDisplay {
  Visual visual{};
  GC default_gc = nullptr;
  // Counted by XFlush under the lock and by XNextRequest without it, so it
  // must not tear when a background thread flushes.
  std::atomic<int> request{0};
  std::deque<XEvent> events;
};

struct _XGC {
  unsigned long foreground = 0;
  unsigned long background = 0xFFFFFF;
  int line_width = 0;  // X's thin line, which GDI's cosmetic pen draws as X does
  int line_style = LineSolid;
  int cap_style = CapButt;
  int join_style = JoinMiter;
  int function = GXcopy;
  int arc_mode = ArcPieSlice;
  Font font = 0;
  Pixmap clip_mask = None;
  int clip_x_origin = 0;
  int clip_y_origin = 0;
  std::vector<XRectangle> clip_rects;
  bool has_clip_rects = false;
  // The clip mask or rectangles as one region at origin 0, built on the
  // first drawing after they change (the origin is applied when selected,
  // so moving it costs nothing). Null with clip_built: no clipping.
  x11_win32::OwnedRegion clip_region;
  bool clip_built = false;
  unsigned long clip_id = 0;  // names the built region; never reused
};

// Everything else is the layer's own. A namespace keeps it so: the
// application has process-wide objects of the same names (g_display).
namespace x11_win32 {

// The largest back buffer, in bytes: what a DIB section's int-sized fields
// and a 32-bit offset into its pixels can address.
constexpr long long kMaxBufferBytes = 0x7FFFFFFF;
// GDI is handed no coordinate beyond this: far outside any buffer's
// drawing, and far inside what its 32-bit arithmetic survives.
constexpr long long kGdiReach = 1 << 24;

// Whether a back buffer of width by height can be made: within
// kMaxBufferBytes, and with every pixel within GDI's reach.
inline bool buffer_size_ok(long long width, long long height) {
  return width > 0 && height > 0 && width <= kGdiReach && height <= kGdiReach &&
         width <= kMaxBufferBytes / 4 / height;
}

// What a drawable's memory DC holds from the last drawing call, so the next
// changes only what differs: under Wine every GDI call is a call into its
// GDI, and a primitive's setup used to be most of its cost.
struct DcState {
  bool known = false;  // false for a fresh DC: everything is set
  HGDIOBJ pen = nullptr, brush = nullptr;
  HFONT font = nullptr;
  COLORREF pen_colour = 0, brush_colour = 0, text_colour = 0, back_colour = 0;
  int rop = 0;
  unsigned long clip_id = 0;  // the selected clip's (0: none), with its origin
  int clip_x = 0, clip_y = 0;
};

// The record behind every Window and Pixmap number, the root included.
struct DrawableImpl {
  bool is_window = false;
  bool is_root = false;
  HWND hwnd = nullptr;         // null for pixmaps, the root and destroyed windows
  HDC hdc = nullptr;           // memory DC with `bitmap` selected; null once freed
  HBITMAP bitmap = nullptr;    // the DIB section behind `pixels`
  uint32_t* pixels = nullptr;  // width * height values 0x00RRGGBB, top row first
  int width = 0;
  int height = 0;
  unsigned depth = 0;
  unsigned long background = 0;
  long event_mask = 0;
  Atom close_atom = 0;  // sent in the ClientMessage of a close request
  bool mapped = false;
  // What was drawn since the window was last presented, within the buffer.
  Box damage;
  // What apply_gc last selected into `hdc`; reset with the DC.
  DcState dc_state;
  // Changes asked for by other threads, for the window's own thread to run
  // (on_window_thread).
  std::vector<std::function<void(DrawableImpl&)>> requests;
};

struct FontImpl {
  HFONT hfont = nullptr;
  std::unique_ptr<XFontStruct> info;  // the record handed to the caller
  // Advance widths, so measuring text asks GDI nothing: characters 0 to
  // 255 read when the font is loaded, others the first time they are
  // measured.
  int latin_widths[256] = {};
  std::unordered_map<wchar_t, int> other_widths;
};

// The width of `length` bytes of UTF-8 text (up to a zero byte) in `font`,
// from its advance widths. Lock held.
long long text_width(FontImpl& font, const char* text, size_t length);

const wchar_t kWindowClass[] = L"PevraXWin32";

// What the window procedure saw of a key event: the text it types as UTF-8
// (empty for releases and keys that type nothing) and its keysym.
struct KeyRecord {
  std::string text;
  KeySym keysym = NoSymbol;
};

// The records of the last kSize key events, by serial. A flood of keys
// leaves it at its size: the application reads a record right after its
// event, never thousands of events later.
class KeyRecords {
 public:
  static constexpr size_t kSize = 256;
  void put(unsigned long serial, KeyRecord record);
  // Null for serials that are no key event's, or that fell out.
  KeyRecord* find(unsigned long serial);

 private:
  struct Slot {
    unsigned long serial = 0;  // 0: empty; serials start at 1
    KeyRecord record;
  };
  Slot slots_[kSize];
};

// What one connection owns: XCloseDisplay replaces it with a fresh one, so
// the next XOpenDisplay starts clean.
struct Connection {
  std::unique_ptr<_XDisplay> display;  // null while closed
  std::vector<std::unique_ptr<DrawableImpl>> drawables;
  std::vector<std::unique_ptr<_XGC>> gcs;
  std::map<Font, FontImpl> fonts;
  KeyRecords keys;
  // The first half of a character that came in two WM_CHAR messages; 0
  // when none waits for its second.
  wchar_t high_surrogate = 0;
  // By virtual key: the keysym the layout gave the key's press where it is
  // not the table's, for the key's release.
  KeySym layout_keysyms[256] = {};
};

// All of the layer's process-wide state. Atoms, font ids and event serials
// go on counting across a close (a program may keep an atom or compare
// serials), and so do the registered children; the rest is the connection.
struct Layer : Connection {
  // The layer lock. Recursive: a thread that holds it through XLockDisplay
  // keeps calling the layer, and Win32 calls the window procedure from
  // inside layer calls that already hold it.
  //
  // Lock order: the layer lock is the only lock the layer waits for. No
  // thread waits for another while it holds it: a layer call never sends a
  // message to a window of another thread (it posts a request, which that
  // thread runs when it pumps), and XNextEvent waits without it. So the
  // window procedure may wait for the lock: whoever holds it does not wait
  // for the window's thread.
  std::recursive_mutex mu;
  // Set by enqueue on any thread, so a thread waiting in XNextEvent wakes
  // for events that no message of its own brings.
  HANDLE queue_ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::map<std::string, Atom> atoms;
  std::map<Atom, std::string> atom_names;
  Atom next_atom = 100;
  Font next_font = 1;
  unsigned long serial = 0;  // the last serial handed out
  unsigned long last_clip_id = 0;
  std::map<int, HANDLE> children;  // owns the handles
};

// The one Layer of the process, made on first use.
Layer& layer();
using LayerLock = std::lock_guard<std::recursive_mutex>;

// Drawable table. Null for 0 and numbers beyond the table. Lock held.
DrawableImpl* find_drawable(XID id);
// A top-down 32-bit DIB section of width by height selected into a new
// memory DC; false, with `d` unchanged, for an empty size, one beyond
// kMaxBufferBytes, or when GDI refuses.
bool make_dib(DrawableImpl& d, long long width, long long height);
inline Box buffer_box(const DrawableImpl& d) { return {0, 0, d.width, d.height}; }
// Deletes the DC and DIB section of `d` and clears its pointers to them;
// harmless on a buffer freed already.
void free_buffer(DrawableImpl& d);
// Sets the pixels of [x0, x1) by [y0, y1), clipped to the buffer, and marks
// them drawn.
void fill_pixels(DrawableImpl& d, long long x0, long long y0, long long x1, long long y1,
                 unsigned long pixel);
void resize_dib(DrawableImpl& d, int width, int height);
// Runs `change`, which makes Win32 send the window messages, on the window's
// own thread: at once on that thread; from another, queued on the drawable
// and run when that thread next pumps (kRunRequests). A direct call would
// make this thread wait, holding the lock, for one that may be waiting for
// the lock. Lock held.
void on_window_thread(DrawableImpl& d, std::function<void(DrawableImpl&)> change);
// Runs the changes other threads queued for `d`. Lock held, on its thread.
void run_requests(DrawableImpl& d);
const UINT kRunRequests = WM_APP + 1;
// Copies the whole back buffer onto the window's client area; nothing is
// left to present.
void present(DrawableImpl& d);
// Copies what was drawn since the last presentation, and only that.
void present_damage(DrawableImpl& d);

// Whether the GC limits drawing to a clip mask or rectangles.
bool gc_clips(const _XGC* gc);
// Copies the pixel values of `from` into `part` of `to` (in `to`'s
// coordinates), the source pixel for (x, y) being (x - dx, y - dy); both
// boxes lie inside their buffers and the two drawables differ. Returns the
// box around the pixels whose values changed: a window presents only that.
Box copy_changed_pixels(const DrawableImpl& from, DrawableImpl& to, const Box& part, long long dx,
                        long long dy);
// Sets the pixels of `area` (clipped to the buffer) to `pixel` and returns
// the box around those whose values changed.
Box fill_changed_pixels(DrawableImpl& d, const Box& area, unsigned long pixel);

// A new XImage record over `data` in the layer's one pixel layout
// (bytes_per_line 0 derives it from width and depth); null when a size does
// not fit its int fields, a given row is too short for the width, or
// without memory.
XImage* new_image(unsigned width, unsigned height, unsigned depth, int format, char* data,
                  int bitmap_pad, int bytes_per_line);

// Event queue. Lock held. Enqueueing wakes a thread waiting in XNextEvent.
void enqueue(XEvent& event);
void pump_messages();
// The ClientMessage of a close request for window `w`.
XEvent close_request(Window w, Atom protocol, long time);
LRESULT CALLBACK wnd_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Virtual key to keysym; 0 for keys the layer does not translate.
KeySym keysym_for_key(unsigned vk, bool shift, bool caps_lock, bool extended);

// X's dead keysyms: keys that type nothing but an accent for the next.
#define XK_dead_grave 0xfe50
#define XK_dead_acute 0xfe51
#define XK_dead_circumflex 0xfe52
#define XK_dead_tilde 0xfe53
#define XK_dead_macron 0xfe54
#define XK_dead_breve 0xfe55
#define XK_dead_abovedot 0xfe56
#define XK_dead_diaeresis 0xfe57
#define XK_dead_abovering 0xfe58
#define XK_dead_doubleacute 0xfe59
#define XK_dead_caron 0xfe5a
#define XK_dead_cedilla 0xfe5b
#define XK_dead_ogonek 0xfe5c
// Characters beyond Latin-1 as keysyms: this plus the code point.
const KeySym kUnicodeKeysym = 0x01000000;

// `n` units of text as a key event reports them: as UTF-8, and when they
// are one printable character, with the keysym that names it.
KeyRecord text_record(const wchar_t* units, int n);
// What a key event reports, from the table's keysym for its key and what
// the layout typed for it, once: `typed` is ToUnicodeEx's count of `units`
// (-1 for a dead key, whose units hold its spacing accent; 0 for nothing
// typed). A dead key reports X's dead keysym for its accent; text that is
// one character beyond ASCII reports that character's keysym.
KeyRecord key_record(KeySym table_keysym, int typed, const wchar_t* units);

// A GC applied to a drawable's DC for one drawing call. Only what differs
// from the DC's state (DcState) is changed, and the state stays for the next
// call; the destructor deletes a pen made for this call.
struct Applied {
  HPEN pen;      // made for this call; null when the DC's own pen serves
  HBRUSH brush;  // selected: none for outlines, else `ink`
  HBRUSH ink;    // the DC's brush, in the foreground
  DrawableImpl* target;
  bool clipped;  // a clip region is selected
  HDC hdc;

  Applied(const Applied&) = delete;
  Applied& operator=(const Applied&) = delete;
  ~Applied();
};
// The union of non-empty rectangles as one region; null when GDI refuses.
HRGN region_of(const std::vector<RECT>& rects);

struct Applied;
// Shapes drawn with X's choice of pixels rather than GDI's, in the GC's
// foreground under its clip and raster operation; none draws outside the
// target's buffer.
// A wide solid line with butt or round caps; returns the box it may cover.
Box wide_line_spans(const Applied& applied, const _XGC& gc, long long x1, long long y1,
                    long long x2, long long y2);
// Whether an arc's box lies within GDI's reach, as the two below need.
bool xlike_ellipse(int x, int y, unsigned width, unsigned height);
// A wide arc of the ellipse in the box: the pixels the pen sweeps, centre
// within half its width of the arc, cut square at the ends.
void ellipse_arc_spans(const Applied& applied, const _XGC& gc, int line_width, int x, int y,
                       unsigned width, unsigned height, int angle1, int angle2);
// A filled slice, or chord under ArcChord, of the ellipse in the box.
void ellipse_fill_spans(const Applied& applied, const _XGC& gc, int x, int y, unsigned width,
                        unsigned height, int angle1, int angle2);
// The pixels of an arc of line width 0 of the ellipse in the box, as the
// X server draws them: for circles of any size X takes (16 bits), for other
// ellipses up to kThinArcReach (beyond, the server draws them one pixel
// wide); some more than once.
constexpr unsigned kThinArcReach = 800, kThinCircleReach = 65535;
inline bool thin_arc_drawn(unsigned width, unsigned height) {
  return width == height ? width <= kThinCircleReach
                         : width <= kThinArcReach && height <= kThinArcReach;
}
std::vector<POINT> thin_arc_pixels(int x, int y, unsigned width, unsigned height, int angle1,
                                   int angle2);
// The pixels of a thin line in X's default dashes (LineOnOffDash) whose
// major coordinate falls inside `limit`.
std::vector<POINT> dashed_line_pixels(long long x1, long long y1, long long x2, long long y2,
                                      const Box& limit);
// A wide line along an axis in X's default dashes: each dash a wide line of
// its own, from offset 0 along the line, with the GC's caps at its ends;
// returns the box it may cover.
Box wide_dashed_line_spans(const Applied& applied, const _XGC& gc, long long x1, long long y1,
                           long long x2, long long y2);
// Paints each of `pixels` once, those inside the target's buffer.
void paint_pixels(const Applied& applied, const _XGC& gc, std::vector<POINT> pixels);

// Takes `font` out of every DC that holds it, before it is deleted.
void forget_font(HFONT font);
// Builds the GC's clip region when its clip changed since the last call.
Applied apply_gc(DrawableImpl& d, _XGC& gc, bool outline);

// `gc`, or the display's default GC when none is given (null while the
// display is closed). Lock held.
inline GC gc_or_default(GC gc) {
  return gc || !layer().display ? gc : layer().display->default_gc;
}

// Marks `box` (clipped to the buffer) as drawn since the last presentation.
inline void add_damage(DrawableImpl& d, const Box& box) {
  d.damage = united(d.damage, intersect(box, buffer_box(d)));
}

// The frame every primitive shares: lock, drawable, GC (the default one when
// none is given), GC applied to the drawable's DC, restored afterwards.
// `draw(hdc, gc, applied, buffer box)` returns the box it may have drawn in.
template <typename Draw>
int with_gc(Drawable drawable, GC gc, bool outline, Draw draw) {
  LayerLock lock(layer().mu);
  DrawableImpl* d = find_drawable(drawable);
  gc = gc_or_default(gc);
  if (!d || !gc || !d->hdc) return 0;
  const Box touched = [&] {
    Applied applied = apply_gc(*d, *gc, outline);
    return draw(d->hdc, *gc, applied, buffer_box(*d));
  }();
  add_damage(*d, touched);
  return 1;
}

inline COLORREF colorref(unsigned long pixel) {
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

// `n` UTF-16 units as UTF-8; empty for none or what does not convert.
std::string narrow(const wchar_t* units, int n);
// UTF-8 up to its first zero byte as UTF-16.
std::wstring widen(const char* text);
// The same for at most `length` bytes: up to the length or to a zero byte
// before it.
std::wstring widen(const char* text, size_t length);

}  // namespace x11_win32
