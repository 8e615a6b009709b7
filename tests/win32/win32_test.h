// Tests of the Win32 display layer, run under Wine: a fresh display per
// test, windows on it, their back buffers read through XGetImage, and real
// Win32 messages posted or sent to their windows.
#pragma once

#include <gtest/gtest.h>

// <windows.h> before the subset: a Win32 record has a member named
// ControlMask.
#include <windows.h>

#include "pv_x11.h"

#include <string>
#include <vector>

// Rows of a back buffer as LayerTest::art draws them.
using Art = std::vector<std::string>;

class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  Display* dpy() const { return display_; }
  GC gc() const { return PVXDefaultGC(display_, 0); }
  // A GC of our own with the given foreground; the display's close frees it.
  GC ink(unsigned long foreground);

  // A hidden window whose back buffer is filled with `background`.
  Window window(int width, int height, unsigned long background = kWhite);
  // The Win32 window behind `w`: the one of this thread's windows whose
  // user data holds the number.
  static HWND hwnd_of(Window w);

  // The width by height pixels of a back buffer from (x, y), row by row,
  // 0x00RRGGBB; empty, and a failure, when there is no image.
  std::vector<unsigned long> pixels(Drawable d, int x, int y, int width, int height);
  // Pixel (x, y) of a back buffer.
  unsigned long pixel(Drawable d, int x, int y);
  // Rows y .. y + height - 1 of a back buffer from column x: '#' where the
  // pixel is `colour`, '.' elsewhere.
  Art art(Drawable d, int x, int y, int width, int height, unsigned long colour = kBlack);
  // How many pixels of the whole buffer are `colour`.
  int count(Drawable d, unsigned long colour = kBlack);

  // Pumps the thread's messages and takes every queued event.
  std::vector<XEvent> drain();

  static constexpr unsigned long kBlack = 0x000000, kWhite = 0xFFFFFF;

 private:
  Display* display_ = nullptr;
};

// Tests of one window and the Win32 window behind it.
class HwndTest : public LayerTest {
 protected:
  // Makes w_ and finds hwnd_; a fatal failure without a Win32 window.
  void open_window(int width, int height);
  // Posts a message to hwnd_; a fatal failure if it is not queued.
  void post(UINT message, WPARAM wparam, LPARAM lparam);

  Window w_ = 0;
  HWND hwnd_ = nullptr;
};

// Sets keys of the thread's keyboard state (what GetKeyState and the layer
// see) for one scope: down keys get the high bit, toggled ones the low bit.
class KeyState {
 public:
  explicit KeyState(std::vector<int> down, std::vector<int> toggled = {});
  ~KeyState();
  KeyState(const KeyState&) = delete;
  KeyState& operator=(const KeyState&) = delete;

 private:
  BYTE saved_[256];
};
