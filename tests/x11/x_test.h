// Tests on a real X server: one private Xvfb and one connection for the
// whole test program, and windows mapped on it per test.
#pragma once

#include <gtest/gtest.h>

#include "pv_x11.h"
#include "xvfb_server.h"

// Writes `width` x `height` of a drawable as a PNG for a person to look at
// (the galleries and the contact sheet); false when it cannot.
bool save_png(Display* display, Drawable d, int width, int height, const std::string& path);

class XvfbEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
  static Display* display() { return display_; }
  static const std::string& name() { return server_.name(); }

 private:
  static XvfbServer server_;
  static Display* display_;
};

class XTest : public ::testing::Test {
 protected:
  Display* dpy() const { return XvfbEnvironment::display(); }
  int screen() const { return PVXDefaultScreen(dpy()); }

  // A mapped top-level window filled with `background`, after its first
  // Expose; destroyed when the test ends.
  Window map_window(int width, int height, unsigned long background);
  void TearDown() override;

  // The pixel at (x, y) of a drawable, as 0xRRGGBB.
  unsigned long pixel_at(Drawable d, int x, int y);

 private:
  std::vector<Window> windows_;
};
