// Windows: hidden Win32 top-level windows with a back buffer that follows
// the client size, and numbers that stay allocated after destruction.
#include "win32_test.h"

using WindowTest = LayerTest;

TEST_F(WindowTest, NewWindowIsHiddenUntilMapped) {
  // Wider than the smallest frame Windows allows, so the client area is
  // exactly what was asked for.
  const Window w = XCreateSimpleWindow(dpy(), 1, 50, 60, 160, 20, 0, 0, 0x336699);
  ASSERT_NE(w, 0u);
  const HWND hwnd = hwnd_of(w);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 160);
  EXPECT_EQ(client.bottom, 20);
  // Reads the whole buffer, 3200 pixels, before anything is mapped or drawn, so the background
  // must be filled in at creation.
  EXPECT_EQ(count(w, 0x336699), 160 * 20) << "the buffer starts as the background";

  XSelectInput(dpy(), w, ExposureMask | KeyPressMask);
  XWindowAttributes a;
  ASSERT_EQ(XGetWindowAttributes(dpy(), w, &a), 1);
  EXPECT_EQ(a.x, 50);
  EXPECT_EQ(a.y, 60);
  EXPECT_EQ(a.width, 160);
  EXPECT_EQ(a.height, 20);
  EXPECT_EQ(a.depth, 32);
  EXPECT_EQ(a.root, 1u);
  EXPECT_EQ(a.colormap, 1u);
  EXPECT_EQ(a.visual, PVXDefaultVisual(dpy(), 0));
  EXPECT_EQ(a.map_state, IsUnmapped);
  // With a single client, the mask it selected is reported both as its own and as that of all
  // clients.
  EXPECT_EQ(a.all_event_masks, ExposureMask | KeyPressMask);
  EXPECT_EQ(a.your_event_mask, ExposureMask | KeyPressMask);

  ASSERT_EQ(XMapWindow(dpy(), w), 1);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  XGetWindowAttributes(dpy(), w, &a);
  EXPECT_EQ(a.map_state, IsViewable);
  ASSERT_EQ(XUnmapWindow(dpy(), w), 1);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  XGetWindowAttributes(dpy(), w, &a);
  EXPECT_EQ(a.map_state, IsUnmapped);

  // The window is unmapped again here, so the new position must be taken up and reported while it
  // is hidden.
  XMoveWindow(dpy(), w, 120, 80);
  XGetWindowAttributes(dpy(), w, &a);
  EXPECT_EQ(a.x, 120);
  EXPECT_EQ(a.y, 80);
}

// A null display makes the layer open one. The root is number 1, so the first window of that fresh
// display is 2.
TEST_F(WindowTest, CreatingWithoutADisplayOpensIt) {
  XCloseDisplay(dpy());
  EXPECT_EQ(XCreateSimpleWindow(nullptr, 1, 0, 0, 10, 10, 0, 0, kWhite), 2u);
  EXPECT_EQ(PVXRootWindow(XOpenDisplay(nullptr), 0), 1u);
}

TEST_F(WindowTest, RefusedBufferLeavesNothingBehind) {
  // A width of 0 gives no window. The next one still gets 2, the first number after the root,
  // which shows that the refused call used none up.
  EXPECT_EQ(XCreateSimpleWindow(dpy(), 1, 0, 0, 0, 10, 0, 0, kWhite), 0u);
  EXPECT_EQ(window(4, 4), 2u);
}

TEST_F(WindowTest, UnknownNumbersChangeNothing) {
  // 0 is what a refused creation returns, and 99 was not handed out on this fresh display. Calls
  // that need the window or its buffer return 0, while those that merely set a property, move or
  // raise return 1 even though they have nothing to act on.
  for (Window w : {Window{0}, Window{99}}) {
    SCOPED_TRACE(w);
    XWindowAttributes a;
    EXPECT_EQ(XDestroyWindow(dpy(), w), 0);
    EXPECT_EQ(XMapWindow(dpy(), w), 0);
    EXPECT_EQ(XUnmapWindow(dpy(), w), 0);
    EXPECT_EQ(XGetWindowAttributes(dpy(), w, &a), 0);
    EXPECT_EQ(XGetGeometry(dpy(), w, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(XClearWindow(dpy(), w), 0);
    // Passes True for exposures, so a missing check for the window would leave an Expose in the
    // queue for the drain at the end to find.
    EXPECT_EQ(XClearArea(dpy(), w, 0, 0, 1, 1, True), 0);
    EXPECT_EQ(XResizeWindow(dpy(), w, 10, 10), 0);
    EXPECT_EQ(XMoveResizeWindow(dpy(), w, 0, 0, 10, 10), 0);
    EXPECT_EQ(XStoreName(dpy(), w, "x"), 1);
    EXPECT_EQ(XSelectInput(dpy(), w, ExposureMask), 1);
    Atom protocol = 100;
    EXPECT_EQ(XSetWMProtocols(dpy(), w, &protocol, 1), 1);
    EXPECT_EQ(XMoveWindow(dpy(), w, 0, 0), 1);
    EXPECT_EQ(XRaiseWindow(dpy(), w), 1);
    EXPECT_EQ(XSetWindowBackground(dpy(), w, 0), 1);
  }
  EXPECT_TRUE(drain().empty()) << "no Expose for an unknown window";
}

TEST_F(WindowTest, PixmapsAndTheRootHaveNoWin32Window) {
  // The root is a known drawable with a geometry but nothing to show or resize, so these two fail.
  // Destroying it reports success, and the geometry call after that proves that it is still there.
  EXPECT_EQ(XMapWindow(dpy(), 1), 0);
  EXPECT_EQ(XResizeWindow(dpy(), 1, 10, 10), 0);
  EXPECT_EQ(XDestroyWindow(dpy(), 1), 1);
  EXPECT_EQ(XGetGeometry(dpy(), 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            1);
}

TEST_F(WindowTest, StoreNameTakesUtf8) {
  const Window w = window(10, 10);
  const HWND hwnd = hwnd_of(w);
  wchar_t title[64];
  GetWindowTextW(hwnd, title, 64);
  EXPECT_EQ(std::wstring(title), L"Pevra");
  // The bytes E2 80 93 are U+2013 and C3 BC is U+00FC in UTF-8. Reading the title back through the
  // wide call shows that they were decoded as UTF-8 and not in the ANSI code page.
  XStoreName(dpy(), w, "quorvel \xE2\x80\x93 tovalune \xC3\xBC");
  GetWindowTextW(hwnd, title, 64);
  EXPECT_EQ(std::wstring(title), L"quorvel \u2013 tovalune \u00fc");
  // A null name empties the title; it does not bring back the default one.
  XStoreName(dpy(), w, nullptr);
  GetWindowTextW(hwnd, title, 64);
  EXPECT_EQ(std::wstring(title), L"");
}

TEST_F(WindowTest, ClearingUsesTheBackgroundAndClipsToTheBuffer) {
  const Window w = window(10, 6);
  XFillRectangle(dpy(), w, gc(), 0, 0, 10, 6);
  XSetWindowBackground(dpy(), w, kWhite);
  EXPECT_EQ(count(w), 60) << "a new background draws nothing";

  // Starts left of the buffer: columns -2 to 2 clip to 0 to 2, in rows 1 to 3.
  EXPECT_EQ(XClearArea(dpy(), w, -2, 1, 5, 3, False), 1);
  // Runs past the right and bottom edges: columns 8 to 17 and rows 4 to 13 clip to 8 to 9 and 4 to
  // 5.
  EXPECT_EQ(XClearArea(dpy(), w, 8, 4, 10, 10, False), 1);
  // A width of 0 clears nothing here, so row 0 stays black. In Xlib a zero width would reach to
  // the window's right edge.
  EXPECT_EQ(XClearArea(dpy(), w, 5, 0, 0, 6, False), 1);
  EXPECT_EQ(art(w, 0, 0, 10, 6), (Art{
                                     "##########",
                                     "...#######",
                                     "...#######",
                                     "...#######",
                                     "########..",
                                     "########..",
                                 }));
  EXPECT_TRUE(drain().empty());

  XSetWindowBackground(dpy(), w, 0x00FF00);
  EXPECT_EQ(XClearWindow(dpy(), w), 1);
  EXPECT_EQ(count(w, 0x00FF00), 60);
  EXPECT_TRUE(drain().empty()) << "clearing the whole window asks for no Expose";
}

// Asked for by the caller, so the event mask (0 here) does not gate it.
TEST_F(WindowTest, ClearAreaAsksForExposeAsPassed) {
  const Window w = window(10, 6);
  // The rectangle lies partly outside the 10 by 6 buffer and has no height, yet the event must
  // carry these very numbers, neither clipped to the buffer nor widened.
  XClearArea(dpy(), w, 8, -4, 10, 0, True);
  std::vector<XEvent> events = drain();
  ASSERT_EQ(events.size(), 1u);
  const XExposeEvent& e = events[0].xexpose;
  EXPECT_EQ(e.type, Expose);
  EXPECT_EQ(e.window, w);
  EXPECT_EQ(e.x, 8);
  EXPECT_EQ(e.y, -4);
  EXPECT_EQ(e.width, 10);
  EXPECT_EQ(e.height, 0);
  EXPECT_EQ(e.count, 0);
  EXPECT_EQ(e.send_event, False);
  EXPECT_EQ(e.display, dpy());
}

TEST_F(WindowTest, ResizeKeepsTheTopLeftAndFillsTheRestWithTheBackground) {
  const Window w = window(200, 150);
  XSelectInput(dpy(), w, StructureNotifyMask);
  XFillRectangle(dpy(), w, gc(), 0, 0, 200, 150);
  // Set after the black fill, so the green found later can only come from the strip that the
  // resize adds.
  XSetWindowBackground(dpy(), w, 0x00FF00);
  // Grows one way and shrinks the other: 200x150 becomes 260x120. The kept part is the overlap,
  // 200 * 120 = 24000 black pixels, and the new strip on the right is 60 * 120 = 7200 green ones.
  ASSERT_EQ(XMoveResizeWindow(dpy(), w, 30, 40, 260, 120), 1);

  unsigned width = 0, height = 0;
  XGetGeometry(dpy(), w, nullptr, nullptr, nullptr, &width, &height, nullptr, nullptr);
  EXPECT_EQ(width, 260u);
  EXPECT_EQ(height, 120u);
  RECT client;
  GetClientRect(hwnd_of(w), &client);
  EXPECT_EQ(client.right, 260);
  EXPECT_EQ(client.bottom, 120);
  XWindowAttributes a;
  XGetWindowAttributes(dpy(), w, &a);
  EXPECT_EQ(a.x, 30);
  EXPECT_EQ(a.y, 40);
  EXPECT_EQ(count(w), 200 * 120);
  EXPECT_EQ(count(w, 0x00FF00), 60 * 120);
  EXPECT_EQ(pixel(w, 199, 119), kBlack);
  EXPECT_EQ(pixel(w, 200, 0), 0x00FF00u);

  std::vector<XEvent> events = drain();
  // Moving and resizing in one call must give one ConfigureNotify, not one for the move and
  // another for the size.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, ConfigureNotify);
  EXPECT_EQ(events[0].xconfigure.width, 260);
  EXPECT_EQ(events[0].xconfigure.height, 120);
}

TEST_F(WindowTest, DestroyedWindowKeepsItsNumberAndBuffer) {
  const Window w = window(160, 9);
  const HWND hwnd = hwnd_of(w);
  XMapWindow(dpy(), w);
  ASSERT_EQ(XDestroyWindow(dpy(), w), 1);
  EXPECT_FALSE(IsWindow(hwnd));
  // Calls that need the Win32 window fail from here on, while attributes, geometry and drawing
  // still work on the buffer that is left.
  EXPECT_EQ(XMapWindow(dpy(), w), 0);
  EXPECT_EQ(XResizeWindow(dpy(), w, 20, 20), 0);
  XWindowAttributes a;
  ASSERT_EQ(XGetWindowAttributes(dpy(), w, &a), 1);
  EXPECT_EQ(a.map_state, IsUnmapped);
  unsigned width = 0, height = 0;
  ASSERT_EQ(XGetGeometry(dpy(), w, nullptr, nullptr, nullptr, &width, &height, nullptr, nullptr),
            1);
  EXPECT_EQ(width, 160u);
  EXPECT_EQ(height, 9u);
  EXPECT_EQ(XDrawPoint(dpy(), w, gc(), 3, 4), 1);
  EXPECT_EQ(pixel(w, 3, 4), kBlack);
  // This window was number 2, so the next must be 3. Giving 2 again would let a stale number draw
  // into a new window.
  EXPECT_EQ(window(4, 4), 3u) << "the number is not given again";
}

// As on an X server without a window manager, a window's inside is where
// it was asked to be; a window two pixels smaller than the display at
// (0, 0), as --fullscreen makes, lies inside the display, frame or not.
TEST_F(WindowTest, TheInsideIsPlacedWhereAsked) {
  const int width = PVXDisplayWidth(dpy(), 0) - 2, height = PVXDisplayHeight(dpy(), 0) - 2;
  const Window w = XCreateSimpleWindow(dpy(), 1, 0, 0, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height), 0, 0, kWhite);
  ASSERT_NE(w, 0u);
  ASSERT_EQ(XMapWindow(dpy(), w), 1);
  const HWND hwnd = hwnd_of(w);
  // The client area's origin in screen coordinates is what must match the request. The frame, if
  // there is one, lies outside it and so may fall off the screen.
  POINT inside = {0, 0};
  ClientToScreen(hwnd, &inside);
  EXPECT_EQ(inside.x, 0);
  EXPECT_EQ(inside.y, 0);
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, width);
  EXPECT_EQ(client.bottom, height);
  // Moving must place the inside by the same rule as creating does, or a window would shift by the
  // width of its frame.
  XMoveWindow(dpy(), w, 5, 7);
  inside = {0, 0};
  ClientToScreen(hwnd, &inside);
  EXPECT_EQ(inside.x, 5);
  EXPECT_EQ(inside.y, 7);
  XWindowAttributes a;
  XGetWindowAttributes(dpy(), w, &a);
  EXPECT_EQ(a.x, 5);
  EXPECT_EQ(a.y, 7);
}
