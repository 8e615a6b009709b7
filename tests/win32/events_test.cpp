// Win32 messages posted or sent to a window and the X events they queue.
#include "win32_test.h"

namespace {

// Fixture that opens a fresh 64 by 48 window before each test. Tests use either post() followed by
// drain(), which hands back the queued X events in order, or SendMessageW, which runs the window
// procedure before it returns and so lets a test check Windows state between two messages.
class EventsTest : public HwndTest {
 protected:
  void SetUp() override {
    HwndTest::SetUp();
    open_window(64, 48);
  }

  // Packs a client point the way mouse messages carry it, as two signed 16-bit halves. (7, -5)
  // becomes 0xFFFB0007, so a handler that reads the high half without sign extension would report
  // 65531 instead of -5.
  static LPARAM at(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)),
                      static_cast<WORD>(static_cast<short>(y)));
  }

  // The window's place on the desktop is not fixed, so expected root coordinates are worked out at
  // run time.
  POINT on_screen(int x, int y) const {
    POINT p = {x, y};
    ClientToScreen(hwnd_, &p);
    return p;
  }
};

TEST_F(EventsTest, ButtonsCarryTheirNumberAndPosition) {
  struct Case {
    UINT message;
    int type;
    unsigned button;
  } cases[] = {
      {WM_LBUTTONDOWN, ButtonPress, 1}, {WM_MBUTTONDOWN, ButtonPress, 2},
      {WM_RBUTTONDOWN, ButtonPress, 3}, {WM_LBUTTONUP, ButtonRelease, 1},
      {WM_MBUTTONUP, ButtonRelease, 2}, {WM_RBUTTONUP, ButtonRelease, 3},
  };
  // All six messages are posted before the single drain, so events[i] matches cases[i] only if the
  // order of posting is kept.
  for (const Case& c : cases) post(c.message, 0, at(7, -5));
  std::vector<XEvent> events = drain();
  ASSERT_EQ(events.size(), 6u);
  const POINT root = on_screen(7, -5);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const XButtonEvent& b = events[i].xbutton;
    EXPECT_EQ(b.type, cases[i].type);
    EXPECT_EQ(b.button, cases[i].button);
    EXPECT_EQ(b.window, w_);
    EXPECT_EQ(b.root, 1u);
    EXPECT_EQ(b.subwindow, 0u);
    EXPECT_EQ(b.x, 7);
    EXPECT_EQ(b.y, -5) << "coordinates are signed";
    EXPECT_EQ(b.x_root, root.x);
    EXPECT_EQ(b.y_root, root.y);
    EXPECT_EQ(b.same_screen, True);
    EXPECT_EQ(b.send_event, False);
    EXPECT_EQ(b.display, dpy());
  }
}

// The messages are sent, not posted, because the capture has to be looked at between them. Each
// wParam names the buttons still held after that message: the left release carries MK_RBUTTON and
// the last release carries 0.
TEST_F(EventsTest, PointerIsCapturedWhileAnyButtonIsDown) {
  SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, at(1, 1));
  EXPECT_EQ(GetCapture(), hwnd_);
  SendMessageW(hwnd_, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, at(1, 1));
  SendMessageW(hwnd_, WM_LBUTTONUP, MK_RBUTTON, at(1, 1));
  EXPECT_EQ(GetCapture(), hwnd_) << "the right button is still down";
  SendMessageW(hwnd_, WM_RBUTTONUP, 0, at(1, 1));
  EXPECT_EQ(GetCapture(), nullptr);
  // Two presses and two releases give four events; taking and dropping the capture adds none.
  EXPECT_EQ(drain().size(), 4u);
}

// The second press of a double click comes as a double-click message; it
// is a press all the same, so two quick clicks are two clicks.
TEST_F(EventsTest, DoubleClickIsTwoPresses) {
  const struct {
    UINT down, dblclk, up;
    WPARAM held;
    unsigned button;
  } buttons[] = {
      {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONUP, MK_LBUTTON, Button1},
      {WM_MBUTTONDOWN, WM_MBUTTONDBLCLK, WM_MBUTTONUP, MK_MBUTTON, Button2},
      {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_RBUTTONUP, MK_RBUTTON, Button3},
  };
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.button);
    post(b.down, b.held, at(3, 3));
    post(b.up, 0, at(3, 3));
    // The second click is one pixel lower, so the y values 3, 3, 4, 4 prove that the second press
    // came from the double-click message and kept its own position.
    post(b.dblclk, b.held, at(3, 4));
    post(b.up, 0, at(3, 4));
    std::vector<int> types;
    std::vector<unsigned> which;
    std::vector<int> ys;
    for (const XEvent& e : drain()) {
      types.push_back(e.type);
      which.push_back(e.xbutton.button);
      ys.push_back(e.xbutton.y);
    }
    EXPECT_EQ(types, (std::vector<int>{ButtonPress, ButtonRelease, ButtonPress, ButtonRelease}));
    EXPECT_EQ(which, std::vector<unsigned>(4, b.button));
    EXPECT_EQ(ys, (std::vector<int>{3, 3, 4, 4}));
    EXPECT_EQ(GetCapture(), nullptr) << "released with the last button";
  }
}

// The wParam is 0 in every case, so the expected state can only come from the keys and buttons
// that KeyState sets up, not from the flags in the message.
TEST_F(EventsTest, StateIsSampledWhenTheMessageIsHandled) {
  struct Case {
    std::vector<int> down, toggled;
    // The last row is the sum of all the masks: Shift 1, Lock 2, Control 4 and Mod1 8 make 0x0F,
    // and buttons 1 to 3 add 0x100, 0x200 and 0x400, giving 0x70F.
    unsigned state;
  } cases[] = {
      {{}, {}, 0},
      {{VK_SHIFT}, {}, ShiftMask},
      {{}, {VK_CAPITAL}, LockMask},
      {{VK_CAPITAL}, {}, 0},  // held, not toggled on
      {{VK_CONTROL}, {}, ControlMask},
      {{VK_MENU}, {}, Mod1Mask},
      {{VK_LBUTTON}, {}, Button1Mask},
      {{VK_MBUTTON}, {}, Button2Mask},
      {{VK_RBUTTON}, {}, Button3Mask},
      {{VK_SHIFT, VK_CONTROL, VK_MENU, VK_LBUTTON, VK_MBUTTON, VK_RBUTTON}, {VK_CAPITAL}, 0x70F},
  };
  for (const Case& c : cases) {
    // Has to stay in scope until drain() has run, because the state is read when the message is
    // handled, not when it is posted.
    KeyState keys(c.down, c.toggled);
    post(WM_MOUSEMOVE, 0, at(-2, 30));
    std::vector<XEvent> events = drain();
    ASSERT_EQ(events.size(), 1u);
    const XMotionEvent& m = events[0].xmotion;
    EXPECT_EQ(m.type, MotionNotify);
    EXPECT_EQ(m.state, c.state);
    EXPECT_EQ(m.x, -2);
    EXPECT_EQ(m.y, 30);
    EXPECT_EQ(m.x_root, on_screen(-2, 30).x);
    EXPECT_EQ(m.y_root, on_screen(-2, 30).y);
    EXPECT_EQ(m.is_hint, 0);
    EXPECT_EQ(m.same_screen, True);
  }
}

// One pair stands for each full 120 units of delta, rounded towards zero but never less than one:
// 239 gives 1, 240 gives 2, and 60 still gives 1. Only a positive delta is button 4, so 0 counts
// as button 5.
TEST_F(EventsTest, WheelTurnsIntoPressReleasePairs) {
  struct Case {
    int delta;
    unsigned button;
    size_t pairs;
  } cases[] = {
      {120, 4, 1}, {-360, 5, 3}, {60, 4, 1},  {200, 4, 1},
      {0, 5, 1},   {239, 4, 1},  {240, 4, 2}, {-480, 5, 4},
  };
  const POINT screen = on_screen(6, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    // The delta travels as a signed value in the high word of wParam, so -360 is sent as 0xFE98.
    // Unlike button messages, a wheel message carries a screen point, which is why (6, 4) is
    // converted first and expected back in client coordinates.
    post(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(c.delta))),
         at(screen.x, screen.y));
    std::vector<XEvent> events = drain();
    ASSERT_EQ(events.size(), 2 * c.pairs);
    for (size_t i = 0; i < events.size(); ++i) {
      const XButtonEvent& b = events[i].xbutton;
      // Presses and releases alternate, so three notches are three complete clicks and not three
      // presses followed by three releases.
      EXPECT_EQ(b.type, i % 2 ? ButtonRelease : ButtonPress);
      EXPECT_EQ(b.button, c.button);
      EXPECT_EQ(b.x, 6) << "the message's point is on the screen";
      EXPECT_EQ(b.y, 4);
      EXPECT_EQ(b.x_root, 0);
      EXPECT_EQ(b.y_root, 0);
    }
  }
}

TEST_F(EventsTest, SizeResizesTheBufferAndIsReportedWhenSelected) {
  auto size = [&] {
    unsigned width = 0, height = 0;
    XGetGeometry(dpy(), w_, nullptr, nullptr, nullptr, &width, &height, nullptr, nullptr);
    return std::make_pair(width, height);
  };
  // The window opened at 64 by 48, so this is a real change of size. The event mask decides only
  // whether the change is reported, not whether the buffer follows.
  SendMessageW(hwnd_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(30, 20));
  EXPECT_EQ(size(), std::make_pair(30u, 20u)) << "the buffer follows without the mask";
  EXPECT_TRUE(drain().empty());

  XSelectInput(dpy(), w_, StructureNotifyMask);
  SendMessageW(hwnd_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(40, 25));
  SendMessageW(hwnd_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(40, 25));  // no change
  // Minimizing and a zero width must leave the buffer at its last real size. Together with the
  // repeated 40 by 25, that leaves one event for four messages.
  SendMessageW(hwnd_, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
  SendMessageW(hwnd_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(0, 10));
  EXPECT_EQ(size(), std::make_pair(40u, 25u));
  std::vector<XEvent> events = drain();
  ASSERT_EQ(events.size(), 1u);
  const XConfigureEvent& c = events[0].xconfigure;
  EXPECT_EQ(c.type, ConfigureNotify);
  EXPECT_EQ(c.event, w_);
  EXPECT_EQ(c.window, w_);
  EXPECT_EQ(c.x, 0);
  EXPECT_EQ(c.y, 0);
  EXPECT_EQ(c.width, 40);
  EXPECT_EQ(c.height, 25);
  EXPECT_EQ(c.border_width, 0);
  EXPECT_EQ(c.above, 0u);
  EXPECT_EQ(c.override_redirect, False);
}

TEST_F(EventsTest, PaintPresentsAndIsReportedWhenSelected) {
  ASSERT_EQ(XMapWindow(dpy(), w_), 1);
  // Throws away whatever mapping the window queued, so that the later counts cover only the
  // invalidated area.
  drain();
  RECT area = {2, 3, 12, 8};
  // InvalidateRect only marks the area; Windows makes the WM_PAINT later, when the queue is
  // pumped. A paint that did not validate the area would be generated again and again, so it must
  // be answered even when no Expose is wanted.
  InvalidateRect(hwnd_, &area, FALSE);
  EXPECT_TRUE(drain().empty()) << "Expose is not selected";
  EXPECT_TRUE(GetUpdateRect(hwnd_, nullptr, FALSE) == FALSE) << "the paint was answered";

  XSelectInput(dpy(), w_, ExposureMask);
  InvalidateRect(hwnd_, &area, FALSE);
  std::vector<XEvent> events = drain();
  ASSERT_EQ(events.size(), 1u);
  const XExposeEvent& e = events[0].xexpose;
  EXPECT_EQ(e.type, Expose);
  EXPECT_EQ(e.window, w_);
  EXPECT_EQ(e.x, 2);
  EXPECT_EQ(e.y, 3);
  // The right and bottom edges of a RECT are exclusive: 12 - 2 gives a width of 10 and 8 - 3 a
  // height of 5.
  EXPECT_EQ(e.width, 10);
  EXPECT_EQ(e.height, 5);
  EXPECT_EQ(e.count, 0);
}

TEST_F(EventsTest, CloseButtonAsksTheApplication) {
  const Atom protocols = XInternAtom(dpy(), "WM_PROTOCOLS", False);
  const Atom delete_window = XInternAtom(dpy(), "WM_DELETE_WINDOW", False);
  post(WM_CLOSE, 0, 0);
  Atom mine = XInternAtom(dpy(), "QUORVEL_CLOSE", False);
  // Drained before XSetWMProtocols, so the first close is handled while no protocol is set and
  // falls back to WM_DELETE_WINDOW. The second close then carries the registered atom instead.
  std::vector<XEvent> events = drain();
  XSetWMProtocols(dpy(), w_, &mine, 1);
  post(WM_CLOSE, 0, 0);
  std::vector<XEvent> more = drain();
  events.insert(events.end(), more.begin(), more.end());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(IsWindow(hwnd_)) << "the window stays open";
  const Atom expected[] = {delete_window, mine};
  for (int i = 0; i < 2; ++i) {
    const XClientMessageEvent& c = events[i].xclient;
    EXPECT_EQ(c.type, ClientMessage);
    EXPECT_EQ(c.window, w_);
    EXPECT_EQ(c.message_type, protocols);
    EXPECT_EQ(c.format, 32);
    EXPECT_EQ(static_cast<Atom>(c.data.l[0]), expected[i]);
  }
}

// WM_QUIT belongs to no window and never reaches a window procedure, so the event loop itself has
// to turn it into an event. That is why the window field is 0.
TEST_F(EventsTest, QuitMessageBecomesACloseRequestForNoWindow) {
  PostQuitMessage(0);
  XEvent ev;
  ASSERT_EQ(XNextEvent(dpy(), &ev), 0);
  EXPECT_EQ(ev.type, ClientMessage);
  EXPECT_EQ(ev.xclient.window, 0u);
  // True looks the atom up without creating it, so the name must already have been interned by the
  // time the event was made.
  EXPECT_EQ(ev.xclient.message_type, XInternAtom(dpy(), "WM_PROTOCOLS", True));
  EXPECT_EQ(ev.xclient.format, 32);
  EXPECT_EQ(static_cast<Atom>(ev.xclient.data.l[0]), XInternAtom(dpy(), "WM_DELETE_WINDOW", True));
}

// A queue of four kinds: ButtonPress, Expose, ClientMessage, Expose.
class QueueTest : public EventsTest {
 protected:
  // XPending after each post moves the message into the X queue before XClearArea adds its Expose;
  // without it the order of the four events would not be settled. The two cleared areas are 1 and
  // 2 pixels wide so that tests can tell the Expose events apart.
  void SetUp() override {
    EventsTest::SetUp();
    post(WM_LBUTTONDOWN, MK_LBUTTON, at(1, 1));
    XPending(dpy());
    XClearArea(dpy(), w_, 0, 0, 1, 1, True);
    post(WM_CLOSE, 0, 0);
    XPending(dpy());
    XClearArea(dpy(), w_, 0, 0, 2, 2, True);
  }

  // Empties the queue as it reads, so tests call it last, to see what the calls before it left
  // behind.
  std::vector<int> types() {
    std::vector<int> t;
    for (const XEvent& e : drain()) t.push_back(e.type);
    return t;
  }
};

TEST_F(QueueTest, SerialsCountUpInQueueOrder) {
  std::vector<XEvent> events = drain();
  ASSERT_EQ(events.size(), 4u);
  // Events from window messages and from XClearArea share one counter. Only the differences are
  // checked, as the first serial need not be a fixed number.
  for (size_t i = 1; i < events.size(); ++i)
    EXPECT_EQ(events[i].xany.serial, events[0].xany.serial + i);
}

TEST_F(QueueTest, PeekLeavesTheEventAtTheFront) {
  XEvent peeked, next;
  XPeekEvent(dpy(), &peeked);
  EXPECT_EQ(XPending(dpy()), 4);
  XNextEvent(dpy(), &next);
  EXPECT_EQ(peeked.type, ButtonPress);
  EXPECT_EQ(next.type, ButtonPress);
  // Equal serials show that the peeked event and the one then taken are the same; the count drops
  // from 4 to 3 only on the take.
  EXPECT_EQ(next.xany.serial, peeked.xany.serial);
  EXPECT_EQ(XPending(dpy()), 3);
}

// The search passes over the ButtonPress at the front and takes the 1-pixel Expose, the older of
// the two. A type that is not queued returns False and removes nothing, as the final list shows.
TEST_F(QueueTest, TypedCheckTakesTheOldestOfItsType) {
  XEvent ev;
  ASSERT_EQ(XCheckTypedEvent(dpy(), Expose, &ev), True);
  EXPECT_EQ(ev.xexpose.width, 1);
  EXPECT_EQ(XCheckTypedEvent(dpy(), KeyPress, &ev), False);
  ASSERT_EQ(XCheckTypedEvent(dpy(), ClientMessage, &ev), True);
  EXPECT_EQ(types(), (std::vector<int>{ButtonPress, Expose}));
}

TEST_F(QueueTest, MaskCheckNeverSelectsClientMessages) {
  XEvent ev;
  ASSERT_EQ(XCheckMaskEvent(dpy(), ExposureMask, &ev), True);
  EXPECT_EQ(ev.xexpose.width, 1);
  // Even with every mask bit set, a ClientMessage matches none of them. The calls step past it to
  // the second Expose, and it is still queued at the end.
  ASSERT_EQ(XCheckMaskEvent(dpy(), ~0L, &ev), True);
  EXPECT_EQ(ev.type, ButtonPress);
  ASSERT_EQ(XCheckMaskEvent(dpy(), ~0L, &ev), True);
  EXPECT_EQ(ev.type, Expose);
  EXPECT_EQ(XCheckMaskEvent(dpy(), ~0L, &ev), False);
  EXPECT_EQ(types(), (std::vector<int>{ClientMessage}));
}

TEST_F(QueueTest, SyncDiscardsOnlyWhenAsked) {
  // The keeping call has to come first, since the discarding one leaves nothing to count.
  XSync(dpy(), False);
  EXPECT_EQ(XPending(dpy()), 4);
  XSync(dpy(), True);
  EXPECT_EQ(XPending(dpy()), 0);
}

}  // namespace
