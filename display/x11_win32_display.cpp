// The connection, the drawable table with its back buffers, and the lock.
#include "x11_win32_impl.h"

namespace x11_win32 {

Layer& layer() {
  // Never destroyed: a thread may still call the layer while the process
  // exits, and must not find its lock and tables gone.
  static Layer* const the_layer = new Layer;
  return *the_layer;
}

DrawableImpl* find_drawable(XID id) {
  if (id == 0 || id > layer().drawables.size()) return nullptr;
  return layer().drawables[id - 1].get();
}

bool make_dib(DrawableImpl& d, long long width, long long height) {
  if (!buffer_size_ok(width, height)) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!bitmap) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) {
    DeleteObject(bitmap);
    return false;
  }
  SelectObject(dc, bitmap);
  d.bitmap = bitmap;
  d.pixels = static_cast<uint32_t*>(bits);
  d.hdc = dc;
  d.dc_state = {};
  d.width = static_cast<int>(width);
  d.height = static_cast<int>(height);
  return true;
}

void free_buffer(DrawableImpl& d) {
  if (d.hdc) DeleteDC(d.hdc);
  if (d.bitmap) DeleteObject(d.bitmap);
  d.hdc = nullptr;
  d.bitmap = nullptr;
  d.pixels = nullptr;
  d.dc_state = {};
}

void fill_pixels(DrawableImpl& d, long long x0, long long y0, long long x1, long long y1,
                 unsigned long pixel) {
  if (!d.pixels) return;
  x0 = std::max(x0, 0LL);
  y0 = std::max(y0, 0LL);
  x1 = std::min(x1, static_cast<long long>(d.width));
  y1 = std::min(y1, static_cast<long long>(d.height));
  for (long long y = y0; y < y1; ++y)
    std::fill_n(d.pixels + y * d.width + x0, std::max(0LL, x1 - x0), static_cast<uint32_t>(pixel));
  add_damage(d, {x0, y0, x1, y1});
}

// Fails harmlessly when an earlier open registered the class already.
static void register_window_class() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = wnd_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kWindowClass;
  RegisterClassExW(&wc);
}

// A session may refuse every window: a service without an interactive
// desktop, or Wine without an X server. Then there is no display to open,
// rather than one whose windows never appear and whose events never come.
static bool windows_can_be_created() {
  HWND probe = CreateWindowExW(0, kWindowClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 1, 1, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!probe) return false;
  DestroyWindow(probe);
  return true;
}

static void present_box(DrawableImpl& d, Box part) {
  d.damage = {};
  HDC dc = GetDC(d.hwnd);
  if (!dc) return;
  BitBlt(dc, static_cast<int>(part.x0), static_cast<int>(part.y0), static_cast<int>(part.width()),
         static_cast<int>(part.height()), d.hdc, static_cast<int>(part.x0),
         static_cast<int>(part.y0), SRCCOPY);
  ReleaseDC(d.hwnd, dc);
}

void present(DrawableImpl& d) { present_box(d, buffer_box(d)); }

// A redraw of one widget copies that widget, not the window: under Wine
// every copied pixel travels to the X server.
void present_damage(DrawableImpl& d) {
  if (!d.damage.empty()) present_box(d, d.damage);
}

}  // namespace x11_win32

using namespace x11_win32;

extern "C" {

Display* XOpenDisplay(const char*) {
  LayerLock lock(layer().mu);
  if (layer().display) return layer().display.get();
  register_window_class();
  if (!windows_can_be_created()) return nullptr;
  layer().display = std::make_unique<_XDisplay>();
  layer().display->visual = {0x21, TrueColor, 0xFF0000, 0x00FF00, 0x0000FF, 8, 256};

  // The root: a screen-sized buffer. Without one it simply ignores drawing.
  auto root = std::make_unique<DrawableImpl>();
  root->is_root = true;
  root->depth = 32;
  make_dib(*root, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  layer().drawables.push_back(std::move(root));

  layer().display->default_gc = XCreateGC(layer().display.get(), 1, 0, nullptr);
  return layer().display.get();
}

int XCloseDisplay(Display*) {
  LayerLock lock(layer().mu);
  for (auto& d : layer().drawables) {
    if (d->hwnd) DestroyWindow(d->hwnd);
    d->hwnd = nullptr;
    free_buffer(*d);
  }
  for (auto& entry : layer().fonts) DeleteObject(entry.second.hfont);
  // The tables (so numbering restarts at 1), GCs, fonts, key records and
  // the display record go; what counts on across closes stays.
  static_cast<Connection&>(layer()) = Connection{};
  return 0;
}

void XLockDisplay(Display*) { layer().mu.lock(); }

void XUnlockDisplay(Display*) { layer().mu.unlock(); }

int XFlush(Display*) {
  LayerLock lock(layer().mu);
  if (layer().display) ++layer().display->request;
  for (auto& d : layer().drawables)
    if (d->is_window && d->mapped && d->hwnd && d->hdc) present_damage(*d);
  GdiFlush();
  return 0;
}

int XSync(Display* display, Bool discard) {
  {
    LayerLock lock(layer().mu);
    pump_messages();
    if (discard && layer().display) layer().display->events.clear();
  }
  return XFlush(display);
}

unsigned long XNextRequest(Display* display) {
  if (!display) return 0;
  return ++display->request;
}

}  // extern "C"
