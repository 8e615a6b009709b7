// Calls a new user of the layer may make that the program never does:
// sizes and offsets far beyond any buffer, clips of many pieces, and other
// threads changing windows while one waits for events. Each case runs in a
// process of its own (a death test), so a crash fails that case instead of
// the run, and a watchdog ends a case that hangs. Cases check results:
// what is refused, which pixels change, which events arrive.
#include "win32_test.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr unsigned kHuge = 0xFFFFFFFFu;     // 2^32 - 1
constexpr unsigned kHalfWay = 0x80000000u;  // 2^31
constexpr int kIntMin = -2147483647 - 1;

// What a case found wrong, one line per fault; empty when all is well.
using Faults = std::string;

#define CHECK_THAT(condition)                              \
  do {                                                     \
    if (!(condition)) faults += "failed: " #condition "\n"; \
  } while (0)

struct Open {
  Display* dpy = XOpenDisplay(nullptr);
  ~Open() {
    if (dpy) XCloseDisplay(dpy);
  }
  GC ink(unsigned long colour) const {
    GC g = XCreateGC(dpy, 1, 0, nullptr);
    XSetForeground(dpy, g, colour);
    return g;
  }
  Window window(unsigned width, unsigned height) const {
    return XCreateSimpleWindow(dpy, 1, 0, 0, width, height, 0, 0, 0xFFFFFF);
  }
  unsigned long pixel(Drawable d, int x, int y) const {
    XImage* image = XGetImage(dpy, d, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xDEADBEEF;
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return p;
  }
  // How many pixels of the width by height drawable are `colour`.
  int count(Drawable d, unsigned width, unsigned height, unsigned long colour) const {
    XImage* image = XGetImage(dpy, d, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return -1;
    int n = 0;
    for (unsigned y = 0; y < height; ++y)
      for (unsigned x = 0; x < width; ++x)
        n += XGetPixel(image, static_cast<int>(x), static_cast<int>(y)) == colour;
    XDestroyImage(image);
    return n;
  }
};

// A well-formed image's rows hold its width.
bool sound(const XImage* image) {
  return image->bytes_per_line >= (image->bits_per_pixel == 1 ? (image->width + 7) / 8
                                                              : image->width * 4LL);
}

Faults get_image_far_larger_than_the_drawable() {
  Faults faults;
  Open o;
  const Pixmap p = XCreatePixmap(o.dpy, 1, 64, 64, 32);
  const struct {
    int x, y;
    unsigned width, height;
  } refused[] = {{0, 0, kHalfWay, kHalfWay}, {0, 0, kHalfWay - 1, 2}, {0, 0, 65536, 65536},
                 {0, 0, 65, 64},           {-1, 0, 64, 64},           {63, 63, kHuge, kHuge},
                 {kIntMin, 0, kHuge, 1},   {0, 0, 0, 5}};
  for (const auto& r : refused) CHECK_THAT(!XGetImage(o.dpy, p, r.x, r.y, r.width, r.height, AllPlanes, ZPixmap));
  XImage* all = XGetImage(o.dpy, p, 0, 0, 64, 64, AllPlanes, ZPixmap);
  CHECK_THAT(all && sound(all) && all->width == 64 && all->height == 64);
  if (all) XDestroyImage(all);
  return faults;
}

Faults create_image_whose_rows_overflow() {
  Faults faults;
  Open o;
  Visual* v = PVXDefaultVisual(o.dpy, 0);
  CHECK_THAT(!XCreateImage(o.dpy, v, 32, ZPixmap, 0, nullptr, 1u << 30, 1, 32, 0));
  CHECK_THAT(!XCreateImage(o.dpy, v, 32, ZPixmap, 0, nullptr, kHuge, kHuge, 32, 0));
  CHECK_THAT(!XCreateImage(o.dpy, v, 1, XYBitmap, 0, nullptr, kHuge, 1, 32, 0));
  CHECK_THAT(!XCreateImage(o.dpy, v, 32, ZPixmap, 0, nullptr, 10, 1, 32, 39));  // short rows
  CHECK_THAT(!XCreateImage(o.dpy, v, 32, ZPixmap, 0, nullptr, 10, 1, 32, -40));
  for (unsigned width : {1u, 1000u, (1u << 29) - 1}) {
    XImage* image = XCreateImage(o.dpy, v, 32, ZPixmap, 0, nullptr, width, 1, 32, 0);
    CHECK_THAT(image && sound(image));
    if (image) XDestroyImage(image);
  }
  XImage* bits = XCreateImage(o.dpy, v, 1, XYBitmap, 0, nullptr, kHalfWay - 1, 1, 32, 0);
  CHECK_THAT(bits && sound(bits));
  if (bits) XDestroyImage(bits);
  return faults;
}

Faults put_and_copy_overlapping_by_one_pixel() {
  Faults faults;
  Open o;
  const Window w = o.window(64, 64);
  XImage* image = XCreateImage(o.dpy, PVXDefaultVisual(o.dpy, 0), 32, ZPixmap, 0,
                               static_cast<char*>(std::calloc(4, 4)), 2, 2, 32, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) XPutPixel(image, x, y, 0x112233);
  // Width 2^32 - 1 from the last column: one column of the window.
  CHECK_THAT(XPutImage(o.dpy, w, nullptr, image, 0, 0, 63, 0, kHuge, 2) == 1);
  CHECK_THAT(o.pixel(w, 63, 0) == 0x112233 && o.pixel(w, 63, 1) == 0x112233);
  CHECK_THAT(o.pixel(w, 63, 2) == 0xFFFFFF);
  // 200000 square from -100000: all of the window, zero beyond the image.
  CHECK_THAT(XPutImage(o.dpy, w, nullptr, image, -100000, -100000, -100000, -100000, 200000,
                       200000) == 1);
  CHECK_THAT(o.pixel(w, 0, 0) == 0x112233 && o.pixel(w, 1, 1) == 0x112233);
  CHECK_THAT(o.pixel(w, 2, 0) == 0 && o.pixel(w, 63, 63) == 0);
  // The same through a clip, which goes through a temporary buffer.
  GC clipped = XCreateGC(o.dpy, w, 0, nullptr);
  XRectangle all = {0, 0, 64, 64};
  XSetClipRectangles(o.dpy, clipped, 0, 0, &all, 1, Unsorted);
  XClearWindow(o.dpy, w);
  CHECK_THAT(XPutImage(o.dpy, w, clipped, image, 0, 0, 63, 63, kHuge, kHuge) == 1);
  CHECK_THAT(o.pixel(w, 63, 63) == 0x112233 && o.pixel(w, 62, 63) == 0xFFFFFF);
  XDestroyImage(image);

  // Copies: only what lies in both drawables.
  const Pixmap p = XCreatePixmap(o.dpy, 1, 4, 4, 32);
  XFillRectangle(o.dpy, p, o.ink(0x00FF00), 0, 0, 4, 4);
  XClearWindow(o.dpy, w);
  CHECK_THAT(XCopyArea(o.dpy, p, w, nullptr, 0, 0, kHuge, kHuge, 62, 62) == 1);
  CHECK_THAT(o.count(w, 64, 64, 0x00FF00) == 4);
  CHECK_THAT(XCopyArea(o.dpy, p, w, nullptr, kIntMin, kIntMin, kHuge, kHuge, 0, 0) == 1);
  CHECK_THAT(XCopyArea(o.dpy, w, w, nullptr, -100000, -100000, 200000, 200000, 0, 0) == 1);
  return faults;
}

Faults draw_with_extreme_coordinates() {
  Faults faults;
  Open o;
  const Window w = o.window(32, 32);
  const GC black = o.ink(0);
  CHECK_THAT(XFillRectangle(o.dpy, w, black, kIntMin, kIntMin, kHuge, kHuge) == 1);
  CHECK_THAT(o.count(w, 32, 32, 0) == 32 * 32);
  XClearWindow(o.dpy, w);
  CHECK_THAT(XDrawLine(o.dpy, w, black, kIntMin, 5, 2147483647, 5) == 1);
  CHECK_THAT(o.count(w, 32, 32, 0) == 32 && o.pixel(w, 0, 5) == 0 && o.pixel(w, 31, 5) == 0);
  XClearWindow(o.dpy, w);
  // Only the bottom side, at y = 10, crosses the window.
  CHECK_THAT(XDrawRectangle(o.dpy, w, black, -100000, -10, kHuge, 20) == 1);
  CHECK_THAT(o.count(w, 32, 32, 0) == 32 && o.pixel(w, 16, 10) == 0);
  XClearWindow(o.dpy, w);
  CHECK_THAT(XDrawRectangle(o.dpy, w, black, 3, 3, kHuge, kHuge) == 1);
  CHECK_THAT(o.pixel(w, 3, 20) == 0 && o.pixel(w, 20, 3) == 0 && o.pixel(w, 4, 4) == 0xFFFFFF);
  XClearWindow(o.dpy, w);
  XDrawArc(o.dpy, w, black, kIntMin, kIntMin, kHuge, kHuge, 0, 360 * 64);
  XFillArc(o.dpy, w, black, 2147483647, 0, kHuge, 10, 0, 90 * 64);
  XSetLineAttributes(o.dpy, black, 40000, LineSolid, CapProjecting, JoinMiter);
  XDrawLine(o.dpy, w, black, -1000000, -1000000, 1000000, 1000000);
  // Relative points whose sum runs far past any short.
  XPoint steps[1000];
  for (XPoint& p : steps) p = {32767, 32767};
  steps[0] = {0, 0};
  XFillPolygon(o.dpy, w, black, steps, 1000, Complex, CoordModePrevious);
  XDrawLines(o.dpy, w, black, steps, 1000, CoordModePrevious);
  CHECK_THAT(o.pixel(w, 0, 0) != 0xDEADBEEF);
  return faults;
}

Faults refuse_buffers_that_cannot_be() {
  Faults faults;
  Open o;
  CHECK_THAT(XCreatePixmap(o.dpy, 1, 0, 5, 32) == 0);
  CHECK_THAT(XCreatePixmap(o.dpy, 1, 5, 0, 32) == 0);
  CHECK_THAT(XCreatePixmap(o.dpy, 1, kHuge, kHuge, 32) == 0);
  CHECK_THAT(XCreatePixmap(o.dpy, 1, kHalfWay, 1, 32) == 0);
  CHECK_THAT(XCreatePixmap(o.dpy, 1, 65536, 65536, 32) == 0);
  CHECK_THAT(XCreateBitmapFromData(o.dpy, 1, "", kHuge, kHuge) == 0);
  CHECK_THAT(o.window(kHuge, 10) == 0);
  const Window w = o.window(20, 20);
  CHECK_THAT(XResizeWindow(o.dpy, w, 0, 10) == 0);
  CHECK_THAT(XResizeWindow(o.dpy, w, kHuge, kHuge) == 0);
  unsigned width = 0, height = 0;
  XGetGeometry(o.dpy, w, nullptr, nullptr, nullptr, &width, &height, nullptr, nullptr);
  CHECK_THAT(width == 20 && height == 20);
  return faults;
}

Faults clip_by_many_rectangles() {
  Faults faults;
  Open o;
  const Window w = o.window(200, 200);
  std::vector<XRectangle> rects;
  for (short y = 0; y < 200; y += 2)
    for (short x = 0; x < 200; x += 2) rects.push_back({x, y, 1, 1});
  rects.push_back({-32768, -32768, 65535, 1});  // reaches no pixel at origin 0
  GC g = o.ink(0);
  XSetClipRectangles(o.dpy, g, 0, 0, rects.data(), static_cast<int>(rects.size()), Unsorted);
  XFillRectangle(o.dpy, w, g, 0, 0, 200, 200);
  CHECK_THAT(o.count(w, 200, 200, 0) == 100 * 100);
  XSetClipRectangles(o.dpy, g, 0, 0, rects.data(), -1, Unsorted);  // refused: no change
  XSetClipOrigin(o.dpy, g, 1, 0);
  XFillRectangle(o.dpy, w, g, 0, 0, 200, 200);
  CHECK_THAT(o.count(w, 200, 200, 0) == 200 * 100);
  XSetClipOrigin(o.dpy, g, 2147483647, kIntMin);
  XClearWindow(o.dpy, w);
  XFillRectangle(o.dpy, w, g, 0, 0, 200, 200);
  CHECK_THAT(o.count(w, 200, 200, 0) == 0);
  return faults;
}

Faults fill_through_a_checkerboard_mask() {
  Faults faults;
  Open o;
  const Window w = o.window(256, 256);
  std::vector<char> bits(256 / 8 * 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; x += 8) bits[y * 32 + x / 8] = y % 2 ? '\xAA' : '\x55';
  const Pixmap mask = XCreateBitmapFromData(o.dpy, 1, bits.data(), 256, 256);
  GC g = o.ink(0);
  XSetClipMask(o.dpy, g, mask);
  for (unsigned long colour : {0x0000FFul, 0x00FF00ul, 0x000000ul}) {
    XSetForeground(o.dpy, g, colour);
    XFillRectangle(o.dpy, w, g, 0, 0, 256, 256);
  }
  CHECK_THAT(o.count(w, 256, 256, 0) == 256 * 128);
  CHECK_THAT(o.pixel(w, 0, 0) == 0 && o.pixel(w, 1, 0) == 0xFFFFFF && o.pixel(w, 0, 1) == 0xFFFFFF);
  return faults;
}

// The event thread of these cases: its window, and the events it saw.
struct Waiter {
  explicit Waiter(Open& o) : o(o) {
    w = o.window(120, 80);
    XSelectInput(o.dpy, w, ExposureMask | StructureNotifyMask);
    XMapWindow(o.dpy, w);
    XSync(o.dpy, True);
  }
  // Takes events until `done` says so; counts Expose and ConfigureNotify.
  template <typename Done>
  void wait(Done done) {
    while (!done()) {
      XEvent ev;
      XNextEvent(o.dpy, &ev);
      if (ev.type == Expose) ++exposes;
      if (ev.type == ConfigureNotify) ++configures;
    }
  }
  Open& o;
  Window w = 0;
  int exposes = 0, configures = 0;
};

// Another thread, holding the lock, changes the window while this one
// waits for events: its calls return at once, and this thread receives what
// they cause.
Faults lock_holder_changes_the_window_of_a_waiting_thread() {
  Faults faults;
  Open o;
  Waiter waiter(o);
  constexpr int kRounds = 20;
  std::atomic<int> rounds{0};
  std::thread other([&] {
    for (int i = 0; i < kRounds; ++i) {
      XLockDisplay(o.dpy);
      XStoreName(o.dpy, waiter.w, i % 2 ? "odd" : "even");
      XMoveWindow(o.dpy, waiter.w, 10 + i, 10);
      XResizeWindow(o.dpy, waiter.w, 121 + (i % 2) * 10, 80);
      XClearArea(o.dpy, waiter.w, 0, 0, 5, 5, True);
      XFlush(o.dpy);
      XUnlockDisplay(o.dpy);
      ++rounds;
    }
  });
  waiter.wait([&] { return waiter.exposes >= kRounds && waiter.configures >= kRounds; });
  other.join();
  CHECK_THAT(rounds == kRounds);
  unsigned width = 0;
  XGetGeometry(o.dpy, waiter.w, nullptr, nullptr, nullptr, &width, nullptr, nullptr, nullptr);
  CHECK_THAT(width == 131);
  return faults;
}

// An Expose that another thread's XClearArea queues wakes a thread that
// waits with no message of its own to come.
Faults expose_from_another_thread_wakes_the_waiter() {
  Faults faults;
  Open o;
  Waiter waiter(o);
  std::atomic<bool> waiting{false};
  std::thread other([&] {
    while (!waiting) Sleep(1);
    Sleep(50);  // into the wait, most likely; passes either way
    XClearArea(o.dpy, waiter.w, 1, 2, 3, 4, True);
  });
  waiting = true;
  XEvent ev = {};
  XNextEvent(o.dpy, &ev);
  other.join();
  CHECK_THAT(ev.type == Expose && ev.xexpose.x == 1 && ev.xexpose.height == 4);
  return faults;
}

Faults close_and_open_again() {
  Faults faults;
  for (int round = 0; round < 3; ++round) {
    Open o;
    CHECK_THAT(o.dpy != nullptr);
    if (!o.dpy) break;
    const Window w = o.window(16, 16);
    CHECK_THAT(w == 2);
    XFillRectangle(o.dpy, w, o.ink(0x123456), 0, 0, 16, 16);
    CHECK_THAT(o.pixel(w, 15, 15) == 0x123456);
    XClearArea(o.dpy, w, 0, 0, 1, 1, True);
    XEvent ev = {};
    XNextEvent(o.dpy, &ev);
    CHECK_THAT(ev.type == Expose && ev.xexpose.window == w);
    CHECK_THAT(XPending(o.dpy) == 0);
  }
  return faults;
}

struct Case {
  const char* name;
  Faults (*run)();
};

const Case kCases[] = {
    {"GetImageFarLargerThanTheDrawable", get_image_far_larger_than_the_drawable},
    {"CreateImageWhoseRowsOverflow", create_image_whose_rows_overflow},
    {"PutAndCopyOverlappingByOnePixel", put_and_copy_overlapping_by_one_pixel},
    {"DrawWithExtremeCoordinates", draw_with_extreme_coordinates},
    {"RefuseBuffersThatCannotBe", refuse_buffers_that_cannot_be},
    {"ClipByManyRectangles", clip_by_many_rectangles},
    {"FillThroughACheckerboardMask", fill_through_a_checkerboard_mask},
    {"LockHolderChangesTheWindowOfAWaitingThread",
     lock_holder_changes_the_window_of_a_waiting_thread},
    {"ExposeFromAnotherThreadWakesTheWaiter", expose_from_another_thread_wakes_the_waiter},
    {"CloseAndOpenAgain", close_and_open_again},
};

// In the case's own process: exit code 0 when it found no fault, 1 with its
// faults on stderr, 3 when it hangs, and the exception's code when it
// crashes.
[[noreturn]] void run_alone(const Case& c) {
  std::thread([] {
    Sleep(60000);  // far beyond any case, even on a loaded machine
    std::fputs("hung: the watchdog ended the case\n", stderr);
    std::fflush(stderr);
    ExitProcess(3);
  }).detach();
  const Faults faults = c.run();
  std::fputs(faults.c_str(), stderr);
  std::fflush(stderr);
  ExitProcess(faults.empty() ? 0 : 1);
}

class HostileCallDeathTest : public ::testing::TestWithParam<Case> {};

TEST_P(HostileCallDeathTest, EndsWellInItsOwnProcess) {
  EXPECT_EXIT(run_alone(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Table, HostileCallDeathTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
