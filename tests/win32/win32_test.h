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

class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  Display* dpy() const { return display_; }
  GC gc() const { return PVXDefaultGC(display_, 0); }

  // A hidden window whose back buffer is filled with `background`.
  Window window(int width, int height, unsigned long background = kWhite);
  // The Win32 window behind `w`: the one of this thread's windows whose
  // user data holds the number.
  static HWND hwnd_of(Window w);

  // Pixel (x, y) of a back buffer, 0x00RRGGBB.
  unsigned long pixel(Drawable d, int x, int y);
  // Rows y .. y + height - 1 of a back buffer from column x: '#' where the
  // pixel is `ink`, '.' elsewhere.
  std::vector<std::string> art(Drawable d, int x, int y, int width, int height,
                               unsigned long ink = kBlack);
  // How many pixels of the whole buffer are `ink`.
  int count(Drawable d, unsigned long ink = kBlack);

  // Pumps the thread's messages and takes every queued event.
  std::vector<XEvent> drain();

  static constexpr unsigned long kBlack = 0x000000, kWhite = 0xFFFFFF;

 private:
  Display* display_ = nullptr;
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
