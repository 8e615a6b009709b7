// The connection, the drawable table with its back buffers, and the lock.
#include "x11_win32_impl.h"

namespace x11_win32 {

std::recursive_mutex g_mu;
std::unique_ptr<_XDisplay> g_display;
std::vector<std::unique_ptr<DrawableImpl>> g_drawables;

DrawableImpl* find_drawable(XID id) {
  if (id == 0 || id > g_drawables.size()) return nullptr;
  return g_drawables[id - 1].get();
}

bool make_dib(DrawableImpl& d, int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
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
  d.width = width;
  d.height = height;
  return true;
}

void free_buffer(DrawableImpl& d) {
  if (d.hdc) DeleteDC(d.hdc);
  if (d.bitmap) DeleteObject(d.bitmap);
  d.hdc = nullptr;
  d.bitmap = nullptr;
  d.pixels = nullptr;
}

void fill_pixels(DrawableImpl& d, long long x0, long long y0, long long x1, long long y1,
                 unsigned long pixel) {
  if (!d.pixels) return;
  x0 = std::max(x0, 0LL);
  y0 = std::max(y0, 0LL);
  x1 = std::min(x1, static_cast<long long>(d.width));
  y1 = std::min(y1, static_cast<long long>(d.height));
  for (long long y = y0; y < y1; ++y)
    for (long long x = x0; x < x1; ++x) d.pixels[y * d.width + x] = pixel;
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

void present(const DrawableImpl& d) {
  HDC dc = GetDC(d.hwnd);
  if (!dc) return;
  BitBlt(dc, 0, 0, d.width, d.height, d.hdc, 0, 0, SRCCOPY);
  ReleaseDC(d.hwnd, dc);
}

}  // namespace x11_win32

using namespace x11_win32;

extern "C" {

Display* XOpenDisplay(const char*) {
  LayerLock lock(g_mu);
  if (g_display) return g_display.get();
  register_window_class();
  if (!windows_can_be_created()) return nullptr;
  g_display = std::make_unique<_XDisplay>();
  g_display->visual = {0x21, TrueColor, 0xFF0000, 0x00FF00, 0x0000FF, 8, 256};

  // The root: a screen-sized buffer. Without one it simply ignores drawing.
  auto root = std::make_unique<DrawableImpl>();
  root->is_root = true;
  root->depth = 32;
  make_dib(*root, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  g_drawables.push_back(std::move(root));

  g_display->default_gc = XCreateGC(g_display.get(), 1, 0, nullptr);
  return g_display.get();
}

int XCloseDisplay(Display*) {
  LayerLock lock(g_mu);
  for (auto& d : g_drawables) {
    if (d->hwnd) DestroyWindow(d->hwnd);
    d->hwnd = nullptr;
    free_buffer(*d);
  }
  g_drawables.clear();  // numbering restarts at 1
  for (auto& entry : g_fonts) DeleteObject(entry.second.hfont);
  g_fonts.clear();
  g_gcs.clear();
  g_display.reset();
  return 0;
}

void XLockDisplay(Display*) { g_mu.lock(); }

void XUnlockDisplay(Display*) { g_mu.unlock(); }

int XFlush(Display*) {
  LayerLock lock(g_mu);
  if (g_display) ++g_display->request;
  for (auto& d : g_drawables)
    if (d->is_window && d->mapped && d->hwnd && d->hdc) present(*d);
  GdiFlush();
  return 0;
}

int XSync(Display* display, Bool discard) {
  {
    LayerLock lock(g_mu);
    pump_messages();
    if (discard && g_display) g_display->events.clear();
  }
  return XFlush(display);
}

unsigned long XNextRequest(Display* display) {
  if (!display) return 0;
  return ++display->request;
}

}  // extern "C"
