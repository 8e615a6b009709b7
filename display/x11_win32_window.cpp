// X windows as hidden-until-mapped Win32 top-level windows, each with a
// back buffer that drawing goes to and presentation copies from.
#include "x11_win32_impl.h"

namespace x11_win32 {

// Keeps a drawable with its back buffer and a Win32 window in step for each X window. The X calls
// take the layer lock, find the drawable by number and update its fields at once. Changes to an
// existing Win32 window go through on_window_thread, which runs them directly on the thread that
// owns the window or queues them for run_requests. XDestroyWindow may clear hwnd while changes
// wait, so the queued ones test it again when they run.
static const DWORD kStyle = WS_OVERLAPPEDWINDOW;

// The frame around a client area of width by height at (x, y). X places a
// window's inside where it is asked to, as the native build shows it on a
// server without a window manager; the frame goes around it, so a window
// of the display's size at (0, 0) covers the display as there.
static RECT outer_rect(int x, int y, int width, int height) {
  // A corner further out than kGdiReach is held there, in long long, before the narrowing to LONG
  // and the sums below.
  const LONG left = static_cast<LONG>(std::max(-kGdiReach, std::min<long long>(kGdiReach, x)));
  const LONG top = static_cast<LONG>(std::max(-kGdiReach, std::min<long long>(kGdiReach, y)));
  RECT r = {left, top, left + width, top + height};
  AdjustWindowRect(&r, kStyle, FALSE);
  return r;
}

// The frame is equally thick wherever the window stands, so a rectangle at the origin gives the
// size.
static SIZE outer_size(int width, int height) {
  const RECT r = outer_rect(0, 0, width, height);
  return {r.right - r.left, r.bottom - r.top};
}

// The new buffer is complete before the old one is released, so a failed allocation loses nothing.
// The overlap keeps its pixels and the rest takes the background: going from 100 by 50 to 80 by 60
// copies 80 columns of 50 rows and leaves 10 background rows below.
void resize_dib(DrawableImpl& d, int width, int height) {
  if (width <= 0 || height <= 0 || (width == d.width && height == d.height)) return;
  DrawableImpl fresh;
  if (!make_dib(fresh, width, height)) return;  // keep showing the old buffer
  fill_pixels(fresh, 0, 0, width, height, d.background);
  if (d.pixels) {
    const int rows = std::min(d.height, height), columns = std::min(d.width, width);
    for (int y = 0; y < rows; ++y)
      std::copy_n(d.pixels + y * d.width, columns, fresh.pixels + y * width);
  }
  free_buffer(d);
  d.hdc = fresh.hdc;
  // This state went with the device context just released, so it starts over for the new one.
  d.dc_state = {};
  d.bitmap = fresh.bitmap;
  d.pixels = fresh.pixels;
  d.width = width;
  d.height = height;
  // Nothing of the new buffer has been presented yet, so all of it counts as damaged.
  d.damage = buffer_box(d);
}

// On the window's own thread the change has run when this returns; from another thread it runs
// later, when the posted message arrives. Posting does not wait, so a caller holding the layer
// lock cannot block on a thread that wants the same lock. Changes must capture by value, since the
// caller's variables may be gone by then.
void on_window_thread(DrawableImpl& d, std::function<void(DrawableImpl&)> change) {
  if (GetWindowThreadProcessId(d.hwnd, nullptr) == GetCurrentThreadId()) {
    change(d);
    return;
  }
  d.requests.push_back(std::move(change));
  PostMessageW(d.hwnd, kRunRequests, 0, 0);
}

void run_requests(DrawableImpl& d) {
  // Changes queued while these run wait for the next message.
  std::vector<std::function<void(DrawableImpl&)>> requests;
  // The swap gives the loop a list of its own, which a change that queues another cannot
  // invalidate.
  requests.swap(d.requests);
  for (auto& change : requests) change(d);
}

}  // namespace x11_win32

using namespace x11_win32;

extern "C" {

// Returns the window's number, or 0 on failure. The window starts hidden because kStyle lacks
// WS_VISIBLE; parent, border width and border colour are ignored.
Window XCreateSimpleWindow(Display* display, Window, int x, int y, unsigned int width,
                           unsigned int height, unsigned int, unsigned long,
                           unsigned long background) {
  LayerLock lock(layer().mu);
  if (!display) XOpenDisplay(nullptr);
  auto d = std::make_unique<DrawableImpl>();
  d->is_window = true;
  d->depth = 32;
  d->background = background;
  if (!make_dib(*d, width, height)) return 0;
  fill_pixels(*d, 0, 0, d->width, d->height, background);
  const RECT outer = outer_rect(x, y, d->width, d->height);
  d->hwnd = CreateWindowExW(0, kWindowClass, L"Pevra", kStyle, outer.left, outer.top,
                            outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (!d->hwnd) {
    free_buffer(*d);
    return 0;
  }
  // Until the number is stored, wnd_proc treats the window as unregistered.
  layer().drawables.push_back(std::move(d));
  // Counted after the push, so numbers are positions starting at 1 and 0 stays free to mean
  // failure.
  const Window n = layer().drawables.size();
  SetWindowLongPtrW(layer().drawables.back()->hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(n));
  return n;
}

int XDestroyWindow(Display*, Window w) {
  LayerLock lock(layer().mu);
  DrawableImpl* d = find_drawable(w);
  if (!d) return 0;
  // The handle is captured by value because hwnd is cleared just below, possibly before this runs.
  // The drawable keeps its place in the list, so the other windows' numbers stay valid.
  if (d->hwnd) on_window_thread(*d, [hwnd = d->hwnd](DrawableImpl&) { DestroyWindow(hwnd); });
  d->hwnd = nullptr;
  d->mapped = false;
  return 1;
}

int XMapWindow(Display*, Window w) {
  LayerLock lock(layer().mu);
  DrawableImpl* d = find_drawable(w);
  if (!d || !d->hwnd) return 0;
  // Set before the window is shown, so XGetWindowAttributes reports IsViewable even while the
  // change is still queued.
  d->mapped = true;
  on_window_thread(*d, [](DrawableImpl& m) {
    if (!m.hwnd) return;
    ShowWindow(m.hwnd, SW_SHOW);
    // Sends any pending WM_PAINT straight to the window procedure instead of leaving it to the
    // message queue.
    UpdateWindow(m.hwnd);
    // The buffer is on screen before the application answers any Expose.
    present(m);
  });
  return 1;
}

int XUnmapWindow(Display*, Window w) {
  LayerLock lock(layer().mu);
  DrawableImpl* d = find_drawable(w);
  if (!d || !d->hwnd) return 0;
  d->mapped = false;
  on_window_thread(*d, [](DrawableImpl& m) {
    if (m.hwnd) ShowWindow(m.hwnd, SW_HIDE);
  });
  return 1;
}

// The title is converted while the lambda is built, so the caller's string need not outlive the
// call. A null name gives an empty title.
int XStoreName(Display*, Window w, const char* window_name) {
  LayerLock lock(layer().mu);
  DrawableImpl* d = find_drawable(w);
  if (d && d->hwnd)
    on_window_thread(*d, [title = widen(window_name)](DrawableImpl& m) {
      if (m.hwnd) SetWindowTextW(m.hwnd, title.c_str());
    });
  return 1;
}

// The window procedure tests this mask before it queues an Expose for a paint or a ConfigureNotify
// for a new size.
int XSelectInput(Display*, Window w, long event_mask) {
  LayerLock lock(layer().mu);
  if (DrawableImpl* d = find_drawable(w)) d->event_mask = event_mask;
  return 1;
}

// Only the first protocol is kept; on_close puts it in the close request, and falls back to
// WM_DELETE_WINDOW when none was set.
Status XSetWMProtocols(Display*, Window w, Atom* protocols, int count) {
  LayerLock lock(layer().mu);
  DrawableImpl* d = find_drawable(w);
  if (d && protocols && count > 0) d->close_atom = protocols[0];
  return 1;
}

// Windows puts a window where it was created, which is where the program
// asked: the position and size hints have nothing left to say.
void XSetWMNormalHints(Display*, Window, XSizeHints*) {}

// Windows groups a window by the program that made it, which is already
// the one the class would name.
int XSetClassHint(Display*, Window, XClassHint*) { return 1; }

// Of the properties, only the start-up state a window manager would act
// on has a Win32 counterpart: a window that asks for the whole screen
// loses its frame and covers the monitor it is on. The others are kept
// nowhere, as no one on Windows reads them.
int XChangeProperty(Display* display, Window w, Atom property, Atom type, int format, int,
                    const unsigned char* data, int nelements) {
  LayerLock lock(layer().mu);
  DrawableImpl* d = find_drawable(w);
  if (!d || !d->hwnd || type != XA_ATOM || format != 32 || !data) return 1;
  if (property != XInternAtom(display, "_NET_WM_STATE", False)) return 1;
  const Atom full = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  const auto* atoms = reinterpret_cast<const Atom*>(data);
  const Atom* end = atoms + std::max(nelements, 0);
  if (std::find(atoms, end, full) == end) return 1;
  on_window_thread(*d, [](DrawableImpl& m) {
    if (!m.hwnd) return;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(m.hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
    const RECT r = monitor.rcMonitor;
    const LONG_PTR shown = GetWindowLongPtrW(m.hwnd, GWL_STYLE) & WS_VISIBLE;
    SetWindowLongPtrW(m.hwnd, GWL_STYLE, WS_POPUP | shown);
    // Delivers WM_SIZE, which gives the buffer the monitor's size.
    SetWindowPos(m.hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_FRAMECHANGED);
  });
  return 1;
}

Status XGetWindowAttributes(Display*, Window w, XWindowAttributes* attributes) {
  LayerLock lock(layer().mu);
  DrawableImpl* d = find_drawable(w);
  if (!d) return 0;
  *attributes = {};
  attributes->width = d->width;
  attributes->height = d->height;
  attributes->depth = static_cast<int>(d->depth);
  attributes->visual = layer().display ? &layer().display->visual : nullptr;
  attributes->root = 1;
  attributes->colormap = 1;
  attributes->map_state = d->mapped ? IsViewable : IsUnmapped;
  attributes->all_event_masks = d->event_mask;
  attributes->your_event_mask = d->event_mask;
  // The client area's corner on the screen, the same point XMoveWindow positions. Without a Win32
  // window x and y stay 0.
  POINT inside = {0, 0};
  if (d->hwnd && ClientToScreen(d->hwnd, &inside)) {
    attributes->x = inside.x;
    attributes->y = inside.y;
  }
  return 1;
}

// Any return pointer may be null. The position is given as (0, 0) wherever the window stands;
// XGetWindowAttributes reports the real one.
Status XGetGeometry(Display*, Drawable drawable, Window* root_return, int* x_return, int* y_return,
                    unsigned int* width_return, unsigned int* height_return,
                    unsigned int* border_width_return, unsigned int* depth_return) {
  LayerLock lock(layer().mu);
  DrawableImpl* d = find_drawable(drawable);
  if (!d) return 0;
  if (root_return) *root_return = 1;
  if (x_return) *x_return = 0;
  if (y_return) *y_return = 0;
  if (width_return) *width_return = static_cast<unsigned>(d->width);
  if (height_return) *height_return = static_cast<unsigned>(d->height);
  if (border_width_return) *border_width_return = 0;
  if (depth_return) *depth_return = d->depth;
  return 1;
}

int XClearWindow(Display*, Window w) {
  LayerLock lock(layer().mu);
  DrawableImpl* d = find_drawable(w);
  if (!d || !d->pixels) return 0;
  // Only the box around pixels that were not yet background becomes damage.
  add_damage(*d, fill_changed_pixels(*d, buffer_box(*d), d->background));
  return 1;
}

int XClearArea(Display*, Window w, int x, int y, unsigned int width, unsigned int height,
               Bool exposures) {
  LayerLock lock(layer().mu);
  DrawableImpl* d = find_drawable(w);
  if (!d || !d->pixels) return 0;
  // The area may reach past the buffer, as fill_changed_pixels cuts it to fit.
  add_damage(*d, fill_changed_pixels(*d, box_of(x, y, width, height), d->background));
  if (exposures) {
    // Asked for by the caller, so the window's event mask does not gate it.
    XEvent ev = {};
    ev.xexpose.type = Expose;
    ev.xexpose.window = w;
    ev.xexpose.x = x;
    ev.xexpose.y = y;
    ev.xexpose.width = static_cast<int>(width);
    ev.xexpose.height = static_cast<int>(height);
    enqueue(ev);
  }
  return 1;
}

// A result of 1 means the change was run or queued: from another thread, XGetGeometry can report
// the old size until the window's thread gets to it.
int XResizeWindow(Display*, Window w, unsigned int width, unsigned int height) {
  LayerLock lock(layer().mu);
  DrawableImpl* d = find_drawable(w);
  // A size no buffer can have is refused before Win32 sees it.
  if (!d || !d->hwnd || !buffer_size_ok(width, height)) return 0;
  on_window_thread(*d, [width, height](DrawableImpl& m) {
    if (!m.hwnd) return;
    const SIZE outer = outer_size(static_cast<int>(width), static_cast<int>(height));
    // Delivers WM_SIZE at once, which resizes the buffer to the client size
    // Windows settled on; the buffer then takes the size asked for.
    SetWindowPos(m.hwnd, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOMOVE);
    resize_dib(m, static_cast<int>(width), static_cast<int>(height));
  });
  return 1;
}

int XMoveWindow(Display*, Window w, int x, int y) {
  LayerLock lock(layer().mu);
  DrawableImpl* d = find_drawable(w);
  if (d && d->hwnd)
    on_window_thread(*d, [x, y](DrawableImpl& m) {
      if (!m.hwnd) return;
      // Worked out when the change runs, so a resize queued earlier is already counted. Only the
      // corner is used, as SWP_NOSIZE keeps the size.
      const RECT outer = outer_rect(x, y, m.width, m.height);
      SetWindowPos(m.hwnd, nullptr, outer.left, outer.top, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    });
  return 1;
}

// Holding the lock across both calls keeps other threads from coming between them. Each call takes
// it again, so the lock must admit its holder a second time.
int XMoveResizeWindow(Display* display, Window w, int x, int y, unsigned int width,
                      unsigned int height) {
  LayerLock lock(layer().mu);
  XMoveWindow(display, w, x, y);
  return XResizeWindow(display, w, width, height);
}

int XRaiseWindow(Display*, Window w) {
  LayerLock lock(layer().mu);
  DrawableImpl* d = find_drawable(w);
  if (d && d->hwnd)
    on_window_thread(*d, [](DrawableImpl& m) {
      if (!m.hwnd) return;
      // This changes only the stacking order; the next call also asks for activation, which
      // Windows may refuse.
      SetWindowPos(m.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      SetForegroundWindow(m.hwnd);
    });
  return 1;
}

// No pixel changes here: the colour is used by the next clear and for area that resize_dib adds.
int XSetWindowBackground(Display*, Window w, unsigned long background_pixel) {
  LayerLock lock(layer().mu);
  if (DrawableImpl* d = find_drawable(w)) d->background = background_pixel;
  return 1;
}

}  // extern "C"
