/*
 * Opens a display before a test and closes it afterwards, so numbers, GCs and queued events start
 * afresh. Pixel checks go through one read of a drawable with XGetImage, which the single-pixel,
 * picture and counting helpers build on. For tests that speak to Win32 directly, open_window ties
 * a layer window to its HWND and must run before post, which sends to that handle.
 */
#include "win32_test.h"

// The class the layer registers its windows under.
#include "x11_win32_impl.h"

void LayerTest::SetUp() {
  display_ = XOpenDisplay(nullptr);
  ASSERT_NE(display_, nullptr);
}

void LayerTest::TearDown() { XCloseDisplay(display_); }

GC LayerTest::ink(unsigned long foreground) {
  GC g = XCreateGC(display_, 1, 0, nullptr);
  XSetForeground(display_, g, foreground);
  return g;
}

Window LayerTest::window(int width, int height, unsigned long background) {
  Window w = XCreateSimpleWindow(display_, 1, 0, 0, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, 0, background);
  EXPECT_NE(w, 0u);
  return w;
}

HWND LayerTest::hwnd_of(Window w) {
  struct Search {
    Window w;
    HWND found;
  } search = {w, nullptr};
  // Enumerates the calling thread's windows, so it must run on the thread that made the window.
  // The class name is compared as well as the number, since another window's user data could hold
  // the same value.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        wchar_t name[32];
        if (GetClassNameW(hwnd, name, 32) && std::wstring(name) == x11_win32::kWindowClass &&
            static_cast<Window>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) == s->w) {
          s->found = hwnd;
          // FALSE ends the enumeration at the first match; TRUE goes on to the next window.
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<unsigned long> LayerTest::pixels(Drawable d, int x, int y, int width, int height) {
  std::vector<unsigned long> out;
  XImage* image = XGetImage(display_, d, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) {
    ADD_FAILURE() << "no image of drawable " << d;
    return out;
  }
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) out.push_back(XGetPixel(image, i, j));
  XDestroyImage(image);
  return out;
}

unsigned long LayerTest::pixel(Drawable d, int x, int y) {
  const std::vector<unsigned long> p = pixels(d, x, y, 1, 1);
  // The fallback has a nonzero top byte, so it can't equal a 0x00RRGGBB colour a test expects.
  return p.empty() ? 0xDEADBEEF : p[0];
}

Art LayerTest::art(Drawable d, int x, int y, int width, int height, unsigned long colour) {
  Art rows;
  const std::vector<unsigned long> p = pixels(d, x, y, width, height);
  if (p.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return rows;
  auto next = p.begin();
  for (int j = 0; j < height; ++j) {
    std::string row;
    for (int i = 0; i < width; ++i) row += *next++ == colour ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

int LayerTest::count(Drawable d, unsigned long colour) {
  unsigned width = 0, height = 0;
  // -1 can't be mistaken for a count, so a missing drawable differs from one without the colour.
  if (!XGetGeometry(display_, d, nullptr, nullptr, nullptr, &width, &height, nullptr, nullptr))
    return -1;
  int n = 0;
  for (unsigned long p : pixels(d, 0, 0, static_cast<int>(width), static_cast<int>(height)))
    n += p == colour;
  return n;
}

std::vector<XEvent> LayerTest::drain() {
  std::vector<XEvent> events;
  // XPending is asked first because XNextEvent blocks on an empty queue.
  while (XPending(display_) > 0) {
    XEvent ev;
    XNextEvent(display_, &ev);
    events.push_back(ev);
  }
  return events;
}

void HwndTest::open_window(int width, int height) {
  w_ = window(width, height);
  hwnd_ = hwnd_of(w_);
  ASSERT_NE(hwnd_, nullptr);
}

void HwndTest::post(UINT message, WPARAM wparam, LPARAM lparam) {
  ASSERT_TRUE(PostMessageW(hwnd_, message, wparam, lparam));
}

KeyState::KeyState(std::vector<int> down, std::vector<int> toggled) {
  GetKeyboardState(saved_);
  BYTE keys[256] = {};
  // OR lets a key be in both lists: it then holds 0x81, down and toggled.
  for (int vk : down) keys[vk] |= 0x80;
  for (int vk : toggled) keys[vk] |= 0x01;
  SetKeyboardState(keys);
}

KeyState::~KeyState() { SetKeyboardState(saved_); }
