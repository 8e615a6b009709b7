// The window procedure: presents back buffers and turns keyboard, mouse,
// paint, size and close messages into queued X events.
#include "x11_win32_impl.h"

#include <climits>

namespace x11_win32 {

static bool down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }
static bool toggled(int vk) { return (GetKeyState(vk) & 1) != 0; }

// Modifiers and buttons as Windows sees them while the message is handled,
// so a ButtonPress already carries its own button.
static unsigned state_mask() {
  unsigned state = 0;
  if (down(VK_SHIFT)) state |= ShiftMask;
  if (toggled(VK_CAPITAL)) state |= LockMask;
  if (down(VK_CONTROL)) state |= ControlMask;
  if (down(VK_MENU)) state |= Mod1Mask;
  if (down(VK_LBUTTON)) state |= Button1Mask;
  if (down(VK_MBUTTON)) state |= Button2Mask;
  if (down(VK_RBUTTON)) state |= Button3Mask;
  return state;
}

// The members key, button and motion records share.
template <typename Record>
static void fill_input(Record& r, int type, Window n, POINT at, POINT root_at) {
  r.type = type;
  r.window = n;
  r.root = 1;
  r.time = GetTickCount();
  r.x = at.x;
  r.y = at.y;
  r.x_root = root_at.x;
  r.y_root = root_at.y;
  r.state = state_mask();
  r.same_screen = True;
}

// What the layout types for a key press, as ToUnicodeEx counts it (-1 for
// a dead key). Asked once per press: a second translation of a dead key
// would use it up before the next key composes with it.
static int layout_text(WPARAM vk, LPARAM lparam, wchar_t (&units)[8]) {
  BYTE keys[256];
  if (!GetKeyboardState(keys)) return 0;
  return ToUnicodeEx(static_cast<UINT>(vk), (lparam >> 16) & 0xFF, keys, units, 7, 0,
                     GetKeyboardLayout(0));
}

static void queue_key(HWND hwnd, Window n, int type, unsigned keycode, KeyRecord record) {
  POINT at = {0, 0};
  GetCursorPos(&at);
  ScreenToClient(hwnd, &at);
  XEvent ev = {};
  fill_input(ev.xkey, type, n, at, POINT{0, 0});
  ev.xkey.keycode = keycode;
  enqueue(ev);
  layer().keys.put(ev.xkey.serial, std::move(record));
}

static LRESULT on_key(HWND hwnd, Window n, UINT message, WPARAM wparam, LPARAM lparam) {
  const bool press = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  const KeySym table_keysym = keysym_for_key(static_cast<unsigned>(wparam), down(VK_SHIFT),
                                             toggled(VK_CAPITAL), (lparam & (1 << 24)) != 0);
  wchar_t units[8] = {};
  const int typed = press ? layout_text(wparam, lparam, units) : 0;
  KeyRecord record = key_record(table_keysym, typed, units);
  // A release types nothing to name the key by: it reports what its press
  // reported, as an X key does under the same modifiers.
  KeySym& named = layer().layout_keysyms[wparam & 0xFF];
  if (press) {
    named = record.keysym != table_keysym ? record.keysym : NoSymbol;
  } else if (named != NoSymbol) {
    record.keysym = named;
    named = NoSymbol;
  }
  if (record.keysym == NoSymbol) return DefWindowProcW(hwnd, message, wparam, lparam);
  // Wine's X input method hands a composed character over as a press of
  // no key; X's input methods deliver it with key code 0.
  const unsigned keycode = wparam == VK_NONAME ? 0 : static_cast<unsigned>(wparam);
  queue_key(hwnd, n, press ? KeyPress : KeyRelease, keycode, std::move(record));
  // Not passed on: Alt and F10 must not open the window menu, nor Alt+F4
  // close the window behind the application's back.
  return 0;
}

// A character an input method composed, which comes without a key press
// of its own (the window procedure translates keys itself, so no other
// character message arrives): a KeyPress of key code 0, as X's input
// methods deliver composed text. The keys' own releases follow as usual.
static void on_char(HWND hwnd, Window n, WPARAM wparam) {
  const auto unit = static_cast<wchar_t>(wparam);
  wchar_t& high = layer().high_surrogate;
  if (IS_HIGH_SURROGATE(unit)) {
    high = unit;
    return;
  }
  const wchar_t units[2] = {IS_LOW_SURROGATE(unit) ? high : unit, unit};
  const int count = IS_LOW_SURROGATE(unit) ? 2 : 1;
  high = 0;
  KeyRecord record = text_record(units, count);
  if (record.keysym != NoSymbol) queue_key(hwnd, n, KeyPress, 0, std::move(record));
}

static POINT lparam_point(LPARAM lparam) {
  return {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
}

static void queue_button(Window n, int type, unsigned button, POINT at, POINT root_at) {
  XEvent ev = {};
  fill_input(ev.xbutton, type, n, at, root_at);
  ev.xbutton.button = button;
  enqueue(ev);
}

static void on_motion(HWND hwnd, Window n, LPARAM lparam) {
  const POINT at = lparam_point(lparam);
  POINT root_at = at;
  ClientToScreen(hwnd, &root_at);
  XEvent ev = {};
  fill_input(ev.xmotion, MotionNotify, n, at, root_at);
  enqueue(ev);
}

static void on_button(HWND hwnd, Window n, bool press, unsigned button, WPARAM wparam,
                      LPARAM lparam) {
  const POINT at = lparam_point(lparam);
  POINT root_at = at;
  ClientToScreen(hwnd, &root_at);
  // Captured while any button is down, so a drag that leaves the window
  // still ends with its release.
  if (press)
    SetCapture(hwnd);
  else if (!(wparam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
    ReleaseCapture();
  queue_button(n, press ? ButtonPress : ButtonRelease, button, at, root_at);
}

// Buttons 4 (away from the user) and 5, one press and release per notch.
// A small delta still scrolls once, so fine-grained wheels are not lost.
static void on_wheel(HWND hwnd, Window n, WPARAM wparam, LPARAM lparam) {
  POINT at = lparam_point(lparam);  // screen coordinates for this message
  ScreenToClient(hwnd, &at);
  const int delta = static_cast<short>(HIWORD(wparam));
  const int magnitude = delta < 0 ? -delta : delta;
  const int steps = magnitude > 239 ? magnitude / 120 : 1;
  const unsigned button = delta > 0 ? Button4 : Button5;
  for (int i = 0; i < steps; ++i) {
    queue_button(n, ButtonPress, button, at, POINT{0, 0});
    queue_button(n, ButtonRelease, button, at, POINT{0, 0});
  }
}

static void on_size(DrawableImpl& d, Window n, LPARAM lparam) {
  const int w = LOWORD(lparam), h = HIWORD(lparam);
  // Minimising reports 0 by 0; the buffer keeps its size and contents.
  if (w == 0 || h == 0 || (w == d.width && h == d.height)) return;
  resize_dib(d, w, h);
  if (!(d.event_mask & StructureNotifyMask)) return;
  XEvent ev = {};
  ev.xconfigure.type = ConfigureNotify;
  ev.xconfigure.event = n;
  ev.xconfigure.window = n;
  ev.xconfigure.width = w;
  ev.xconfigure.height = h;
  enqueue(ev);
}

static void on_paint(HWND hwnd, DrawableImpl* d, Window n) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (d && d->hdc) BitBlt(dc, 0, 0, d->width, d->height, d->hdc, 0, 0, SRCCOPY);
  EndPaint(hwnd, &ps);
  if (!d || !(d->event_mask & ExposureMask)) return;
  XEvent ev = {};
  ev.xexpose.type = Expose;
  ev.xexpose.window = n;
  ev.xexpose.x = ps.rcPaint.left;
  ev.xexpose.y = ps.rcPaint.top;
  ev.xexpose.width = std::max(0L, ps.rcPaint.right - ps.rcPaint.left);
  ev.xexpose.height = std::max(0L, ps.rcPaint.bottom - ps.rcPaint.top);
  enqueue(ev);
}

// The close button asks the application; the window stays until it decides.
static void on_close(DrawableImpl* d, Window n) {
  Atom protocol = d ? d->close_atom : 0;
  if (protocol == 0) protocol = XInternAtom(layer().display.get(), "WM_DELETE_WINDOW", False);
  XEvent ev = close_request(n, protocol, static_cast<long>(GetTickCount()));
  enqueue(ev);
}

LRESULT CALLBACK wnd_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Usually the lock is held already, by the layer call that pumps or makes
  // Windows send this message. But the application may send messages from
  // another thread: the queue and the buffers must not change under a
  // thread that holds the lock. Waiting for it is safe: no holder waits for
  // this thread (see the lock order in x11_win32_impl.h).
  LayerLock lock(layer().mu);
  const Window n = static_cast<Window>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  DrawableImpl* d = find_drawable(n);  // null while CreateWindowExW runs
  switch (message) {
    case WM_DESTROY: return 0;
    case kRunRequests:
      if (d) run_requests(*d);
      return 0;
    case WM_GETMINMAXINFO: {
      // Windows keeps a frame within about the screen's size; X windows
      // may be as large as asked, and a window as large as the display
      // needs its frame to reach past it.
      DefWindowProcW(hwnd, message, wparam, lparam);
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      limits->ptMaxTrackSize = {SHRT_MAX, SHRT_MAX};
      return 0;
    }
    case WM_SIZE:
      if (d) on_size(*d, n, lparam);
      return 0;
    case WM_PAINT: on_paint(hwnd, d, n); return 0;
    case WM_CLOSE: on_close(d, n); return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: return on_key(hwnd, n, message, wparam, lparam);
    case WM_CHAR: on_char(hwnd, n, wparam); return 0;
    case WM_MOUSEMOVE: on_motion(hwnd, n, lparam); return 0;
    // The class asks for double clicks, and Windows then sends the second
    // press of one as a double-click message. X knows no double clicks:
    // every press is a ButtonPress, or two quick clicks would act as one.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: on_button(hwnd, n, true, Button1, wparam, lparam); return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: on_button(hwnd, n, true, Button2, wparam, lparam); return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: on_button(hwnd, n, true, Button3, wparam, lparam); return 0;
    case WM_LBUTTONUP: on_button(hwnd, n, false, Button1, wparam, lparam); return 0;
    case WM_MBUTTONUP: on_button(hwnd, n, false, Button2, wparam, lparam); return 0;
    case WM_RBUTTONUP: on_button(hwnd, n, false, Button3, wparam, lparam); return 0;
    case WM_MOUSEWHEEL: on_wheel(hwnd, n, wparam, lparam); return 0;
    default: return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace x11_win32
