// The connection: one display with its root, accessors and request
// numbers, and a close that ends every window while atoms and event
// serials carry on.
#include "win32_test.h"

#include <algorithm>
#include <array>
#include <thread>

using DisplayTest = LayerTest;

TEST_F(DisplayTest, OneDisplayWithAScreenSizedRoot) {
  EXPECT_EQ(XOpenDisplay("otherhost:3.0"), dpy()) << "any name opens the same local display";
  EXPECT_EQ(PVXRootWindow(dpy(), 0), 1u);
  unsigned width = 0, height = 0, depth = 0;
  ASSERT_EQ(XGetGeometry(dpy(), 1, nullptr, nullptr, nullptr, &width, &height, nullptr, &depth), 1);
  EXPECT_EQ(static_cast<int>(width), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(static_cast<int>(height), GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(depth, 32u);
  EXPECT_EQ(window(4, 4), 2u) << "a second open made no second root";
}

TEST_F(DisplayTest, AccessorsDescribeTheOnlyScreen) {
  EXPECT_EQ(PVXDefaultScreen(dpy()), 0);
  EXPECT_EQ(PVXBlackPixel(dpy(), 0), 0u);
  EXPECT_EQ(PVXWhitePixel(dpy(), 0), 0xFFFFFFu);
  EXPECT_EQ(PVXDefaultDepth(dpy(), 0), 32);
  EXPECT_EQ(PVXDefaultColormap(dpy(), 0), 1u);
  EXPECT_EQ(PVXDisplayWidth(dpy(), 0), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(PVXDisplayHeight(dpy(), 0), GetSystemMetrics(SM_CYSCREEN));
  const Visual* v = PVXDefaultVisual(dpy(), 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->visualid, 0x21u);
  EXPECT_EQ(v->c_class, TrueColor);
  EXPECT_EQ(v->red_mask, 0xFF0000u);
  EXPECT_EQ(v->green_mask, 0x00FF00u);
  EXPECT_EQ(v->blue_mask, 0x0000FFu);
  EXPECT_EQ(v->bits_per_rgb, 8);
  EXPECT_EQ(v->map_entries, 256);
  EXPECT_NE(PVXDefaultGC(dpy(), 0), nullptr);
  EXPECT_EQ(PVXDefaultGC(nullptr, 0), nullptr);
}

TEST_F(DisplayTest, RequestNumbersCountCallsAndFlushes) {
  EXPECT_EQ(XNextRequest(nullptr), 0u);
  EXPECT_EQ(XNextRequest(dpy()), 1u);
  EXPECT_EQ(XNextRequest(dpy()), 2u);
  EXPECT_EQ(XNextRequest(dpy()), 3u);
  EXPECT_EQ(XFlush(dpy()), 0);
  EXPECT_EQ(XNextRequest(dpy()), 5u);
  EXPECT_EQ(XSync(dpy(), False), 0);  // a sync flushes too
  EXPECT_EQ(XNextRequest(dpy()), 7u);
}

// XNextRequest takes no lock, so the counter itself must not lose counts
// when threads number requests and flush at the same time.
TEST_F(DisplayTest, RequestNumbersAreNotLostBetweenThreads) {
  const int n = 200000;
  std::thread numberer([&] {
    for (int i = 0; i < n; ++i) XNextRequest(dpy());
  });
  std::thread flusher([&] {
    for (int i = 0; i < 100; ++i) XFlush(dpy());
  });
  for (int i = 0; i < n; ++i) XNextRequest(dpy());
  numberer.join();
  flusher.join();
  EXPECT_EQ(XNextRequest(dpy()), static_cast<unsigned long>(2 * n + 100 + 1));
}

TEST_F(DisplayTest, NoExtensions) {
  int major = -1, event = -1, error = -1;
  EXPECT_EQ(XQueryExtension(dpy(), "XKEYBOARD", &major, &event, &error), False);
  EXPECT_EQ(major, 0);
  EXPECT_EQ(event, 0);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(XQueryExtension(dpy(), "RENDER", nullptr, nullptr, nullptr), False);
}

TEST_F(DisplayTest, CloseEndsWindowsWhileAtomsAndSerialsCarryOn) {
  const Window w = window(8, 8);
  const HWND hwnd = hwnd_of(w);
  ASSERT_NE(hwnd, nullptr);
  const Atom atom = XInternAtom(dpy(), "QUORVEL_REOPEN", False);
  XClearArea(dpy(), w, 0, 0, 1, 1, True);
  std::vector<XEvent> before = drain();
  ASSERT_EQ(before.size(), 1u);

  EXPECT_EQ(XCloseDisplay(dpy()), 0);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(XGetGeometry(nullptr, w, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  // An event while closed is dropped, but its serial is used up.
  PostQuitMessage(0);
  EXPECT_EQ(XPending(nullptr), 0);

  Display* again = XOpenDisplay(nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(PVXRootWindow(again, 0), 1u);
  const Window w2 = XCreateSimpleWindow(again, 1, 0, 0, 8, 8, 0, 0, kWhite);
  EXPECT_EQ(w2, 2u) << "numbering restarts";
  EXPECT_NE(hwnd_of(w2), nullptr);
  EXPECT_EQ(XInternAtom(again, "QUORVEL_REOPEN", True), atom);
  XClearArea(again, w2, 0, 0, 1, 1, True);
  std::vector<XEvent> after = drain();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].xany.serial, before[0].xany.serial + 2);
  EXPECT_EQ(after[0].xany.display, again);
}

// Whether the window shows its buffer, read back from the window's DC.
TEST_F(DisplayTest, MapAndFlushPresentTheBuffer) {
  const Window w = window(16, 16, 0x0000FF);
  const HWND hwnd = hwnd_of(w);
  ASSERT_EQ(XMapWindow(dpy(), w), 1);
  HDC dc = GetDC(hwnd);
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 255)) << "mapping shows the buffer at once";
  GC red = ink(0xFF0000);
  XFillRectangle(dpy(), w, red, 0, 0, 16, 16);
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 255)) << "drawing reaches only the buffer";
  XFlush(dpy());
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 0, 0));
  ReleaseDC(hwnd, dc);
}

// A flush copies what was drawn since the last one, not the whole buffer:
// what is on screen elsewhere stays as it was.
TEST_F(DisplayTest, FlushPresentsOnlyWhatWasDrawn) {
  const Window w = window(32, 32, 0x0000FF);
  const HWND hwnd = hwnd_of(w);
  ASSERT_EQ(XMapWindow(dpy(), w), 1);
  HDC dc = GetDC(hwnd);
  SetPixelV(dc, 25, 25, RGB(0, 255, 0));  // on screen only, never in the buffer
  XFillRectangle(dpy(), w, ink(0xFF0000), 2, 2, 3, 3);
  XDrawPoint(dpy(), w, ink(0xFF0000), 20, 2);
  XFlush(dpy());
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 20, 2), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 25, 25), RGB(0, 255, 0)) << "outside the damage";
  XClearArea(dpy(), w, 0, 0, 8, 8, False);
  XFlush(dpy());
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0, 0, 255)) << "cleared, so presented";
  EXPECT_EQ(GetPixel(dc, 25, 25), RGB(0, 255, 0)) << "outside what the clear changed";
  ReleaseDC(hwnd, dc);
}

// A copy into a window presents the pixels it changed; what it leaves as it
// was is not sent again, so what is on screen there stays.
TEST_F(DisplayTest, CopyPresentsWhatItChanged) {
  const Window w = window(32, 32, 0x0000FF);
  const HWND hwnd = hwnd_of(w);
  ASSERT_EQ(XMapWindow(dpy(), w), 1);
  const Pixmap p = XCreatePixmap(dpy(), w, 32, 32, 32);
  XFillRectangle(dpy(), p, ink(0x0000FF), 0, 0, 32, 32);
  XFillRectangle(dpy(), p, ink(0xFF0000), 3, 20, 1, 1);
  XFillRectangle(dpy(), p, ink(0xFF0000), 28, 5, 2, 2);
  HDC dc = GetDC(hwnd);
  SetPixelV(dc, 10, 28, RGB(0, 255, 0));  // on screen only, below what changes
  ASSERT_EQ(XCopyArea(dpy(), p, w, nullptr, 0, 0, 32, 32, 0, 0), 1);
  XFlush(dpy());
  EXPECT_EQ(GetPixel(dc, 3, 20), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 29, 6), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 10, 28), RGB(0, 255, 0)) << "not changed by the copy";
  EXPECT_EQ(pixels(w, 0, 0, 32, 32), pixels(p, 0, 0, 32, 32));
  // Through a clip, as drawing: the copied rectangle is presented.
  const GC clipped = ink(0);
  XRectangle only{0, 0, 32, 32};
  XSetClipRectangles(dpy(), clipped, 0, 0, &only, 1, Unsorted);
  ASSERT_EQ(XCopyArea(dpy(), p, w, clipped, 0, 0, 32, 32, 0, 0), 1);
  XFlush(dpy());
  EXPECT_EQ(GetPixel(dc, 10, 28), RGB(0, 0, 255));
  ReleaseDC(hwnd, dc);
}

// A clear presents the pixels whose colour it changes in the window's
// buffer, and no others: the buffer holds all the program drew, and
// whatever else painted the window's screen (here the test, in green) is no
// drawing of the program's to take back. XClearArea's Expose comes all the
// same, for the program to redraw.
TEST_F(DisplayTest, ClearPresentsWhatItChanged) {
  using Clear = int (*)(Display*, Window);
  struct Case {
    const char* what;
    bool square;  // a red 4 x 4 square at (8, 8) in the buffer beforehand
    Clear clear;
    std::array<int, 4> presented;  // left, top, right, bottom; all 0: none
    int red_left;  // of the square, in the buffer
    size_t exposes;
  };
  const Case cases[] = {
      {"a plain window", false, [](Display* d, Window w) { return XClearWindow(d, w); },
       {0, 0, 0, 0}, 0, 0},
      {"beside the square", true,
       [](Display* d, Window w) { return XClearArea(d, w, 14, 0, 10, 24, True); }, {0, 0, 0, 0},
       16, 1},
      {"the window over the square", true, [](Display* d, Window w) { return XClearWindow(d, w); },
       {8, 8, 12, 12}, 0, 0},
      {"across the square's corner", true,
       [](Display* d, Window w) { return XClearArea(d, w, 10, 10, 20, 20, True); },
       {10, 10, 12, 12}, 12, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Window w = window(24, 24, 0x0000FF);
    const HWND hwnd = hwnd_of(w);
    ASSERT_EQ(XMapWindow(dpy(), w), 1);
    if (c.square) XFillRectangle(dpy(), w, ink(0xFF0000), 8, 8, 4, 4);
    XFlush(dpy());
    drain();
    // Windows may have widened the window to its least size.
    unsigned width = 0, height = 0;
    ASSERT_EQ(XGetGeometry(dpy(), w, nullptr, nullptr, nullptr, &width, &height, nullptr, nullptr),
              1);
    HDC dc = GetDC(hwnd);
    const RECT all = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &all, green);  // on screen only
    DeleteObject(green);
    ASSERT_EQ(c.clear(dpy(), w), 1);
    XFlush(dpy());
    std::array<int, 4> presented = {0, 0, 0, 0};
    for (int y = 0; y < static_cast<int>(height); ++y)
      for (int x = 0; x < static_cast<int>(width); ++x) {
        const COLORREF shown = GetPixel(dc, x, y);
        if (shown == RGB(0, 255, 0)) continue;
        EXPECT_EQ(shown, RGB(0, 0, 255)) << "at " << x << ", " << y;
        const bool first = presented[2] == 0;
        presented = {first ? x : std::min(presented[0], x), first ? y : std::min(presented[1], y),
                     std::max(presented[2], x + 1), y + 1};
      }
    EXPECT_EQ(presented, c.presented);
    EXPECT_EQ(count(w, 0xFF0000), c.red_left);
    EXPECT_EQ(count(w, 0x0000FF), static_cast<int>(width * height) - c.red_left)
        << "the buffer is cleared all the same";
    EXPECT_EQ(drain().size(), c.exposes);
    ReleaseDC(hwnd, dc);
  }
}
