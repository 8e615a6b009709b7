#include "win32_test.h"

void LayerTest::SetUp() {
  display_ = XOpenDisplay(nullptr);
  ASSERT_NE(display_, nullptr);
}

void LayerTest::TearDown() { XCloseDisplay(display_); }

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
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        wchar_t name[32];
        if (GetClassNameW(hwnd, name, 32) && std::wstring(name) == L"PevraXWin32" &&
            static_cast<Window>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) == s->w) {
          s->found = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

unsigned long LayerTest::pixel(Drawable d, int x, int y) {
  XImage* image = XGetImage(display_, d, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) {
    ADD_FAILURE() << "no image of drawable " << d;
    return 0xDEADBEEF;
  }
  unsigned long p = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return p;
}

std::vector<std::string> LayerTest::art(Drawable d, int x, int y, int width, int height,
                                        unsigned long ink) {
  std::vector<std::string> rows;
  XImage* image = XGetImage(display_, d, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) {
    ADD_FAILURE() << "no image of drawable " << d;
    return rows;
  }
  for (int j = 0; j < height; ++j) {
    std::string row;
    for (int i = 0; i < width; ++i) row += XGetPixel(image, i, j) == ink ? '#' : '.';
    rows.push_back(row);
  }
  XDestroyImage(image);
  return rows;
}

int LayerTest::count(Drawable d, unsigned long ink) {
  unsigned width = 0, height = 0;
  if (!XGetGeometry(display_, d, nullptr, nullptr, nullptr, &width, &height, nullptr, nullptr))
    return -1;
  int n = 0;
  for (const std::string& row :
       art(d, 0, 0, static_cast<int>(width), static_cast<int>(height), ink))
    for (char c : row) n += c == '#';
  return n;
}

std::vector<XEvent> LayerTest::drain() {
  std::vector<XEvent> events;
  while (XPending(display_) > 0) {
    XEvent ev;
    XNextEvent(display_, &ev);
    events.push_back(ev);
  }
  return events;
}

KeyState::KeyState(std::vector<int> down, std::vector<int> toggled) {
  GetKeyboardState(saved_);
  BYTE keys[256] = {};
  for (int vk : down) keys[vk] |= 0x80;
  for (int vk : toggled) keys[vk] |= 0x01;
  SetKeyboardState(keys);
}

KeyState::~KeyState() { SetKeyboardState(saved_); }
