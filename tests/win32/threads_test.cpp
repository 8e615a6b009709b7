// The layer lock across threads: a drawing thread and the event thread,
// which waits for messages without holding the lock.
#include "win32_test.h"

#include <atomic>
#include <thread>

namespace {

class ThreadsTest : public HwndTest {
 protected:
  void SetUp() override {
    HwndTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(open_window(160, 32));
    ASSERT_EQ(XMapWindow(dpy(), w_), 1);
    drain();
  }

  // Blocks in XNextEvent until a key press arrives and returns its keycode.
  unsigned next_key() {
    for (;;) {
      waiting_ = true;
      XEvent ev;
      XNextEvent(dpy(), &ev);
      waiting_ = false;
      if (ev.type == KeyPress) return ev.xkey.keycode;
    }
  }

  // Lets the event thread get into its wait; a best effort, never required
  // for the tests to pass.
  void until_waiting() {
    while (!waiting_) Sleep(1);
    Sleep(20);
  }

  std::atomic<bool> waiting_{false};
};

TEST_F(ThreadsTest, LockHolderDrawsWhileTheEventThreadWaits) {
  const unsigned long colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
  std::vector<unsigned long> seen;
  std::thread painter([&] {
    for (unsigned i = 0; i < 3; ++i) {
      until_waiting();
      XLockDisplay(dpy());
      XLockDisplay(dpy());  // nested, as a screenshot under the sampler's lock is
      GC g = ink(colours[i]);
      XFillRectangle(dpy(), w_, g, 0, 0, 160, 32);
      XImage* image = XGetImage(dpy(), w_, 0, 0, 32, 32, AllPlanes, ZPixmap);
      seen.push_back(image ? XGetPixel(image, 31, 31) : 0);
      XDestroyImage(image);
      XFreeGC(dpy(), g);
      XSync(dpy(), False);  // no windows of its own: presents and returns
      XUnlockDisplay(dpy());
      XUnlockDisplay(dpy());
      PostMessageW(hwnd_, WM_KEYDOWN, 'A' + i, 1);
    }
  });
  std::vector<unsigned> keys;
  for (int i = 0; i < 3; ++i) keys.push_back(next_key());
  painter.join();
  EXPECT_EQ(keys, (std::vector<unsigned>{'A', 'B', 'C'})) << "each post woke the waiting thread";
  EXPECT_EQ(seen, (std::vector<unsigned long>(colours, colours + 3)));
  EXPECT_EQ(pixel(w_, 0, 0), 0x0000FFu);
}

// A message sent from another thread is handled inside the event thread's
// wait; it must not resize the buffer under a thread that holds the lock.
TEST_F(ThreadsTest, SentMessagesWaitForTheLockHolder) {
  std::atomic<bool> sent{false};
  std::vector<unsigned> widths;
  std::thread holder([&] {
    until_waiting();
    XLockDisplay(dpy());
    std::thread sender([&] {
      SendMessageW(hwnd_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(50, 40));
      sent = true;
    });
    Sleep(200);  // time for the message to be handled if nothing stopped it
    unsigned width = 0;
    XGetGeometry(dpy(), w_, nullptr, nullptr, nullptr, &width, nullptr, nullptr, nullptr);
    widths.push_back(width);
    widths.push_back(sent ? 1 : 0);
    XUnlockDisplay(dpy());
    sender.join();
    XGetGeometry(dpy(), w_, nullptr, nullptr, nullptr, &width, nullptr, nullptr, nullptr);
    widths.push_back(width);
    PostMessageW(hwnd_, WM_KEYDOWN, 'Z', 1);
  });
  EXPECT_EQ(next_key(), unsigned{'Z'});
  holder.join();
  EXPECT_EQ(widths, (std::vector<unsigned>{160, 0, 50}));
}

}  // namespace
