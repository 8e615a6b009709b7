// Tests on a real X server: one private Xvfb and one connection for the
// whole test program, and windows mapped on it per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pv_x11.h"
#include "styles.h"
#include "xvfb_server.h"

// A 13-pixel fixed-width font that every X server has.
inline constexpr char kFixedFont[] = "-misc-fixed-medium-r-normal--13-*";

// A 0xRRGGBB pixel as the styles keep colours (theme colours: pv_srgb).
inline Srgb srgb(unsigned long pixel) {
  return {static_cast<int>(pixel >> 16 & 255), static_cast<int>(pixel >> 8 & 255),
          static_cast<int>(pixel & 255)};
}

// Where the galleries and the contact sheet go: $QUORVEL_SHEET_DIR, or /tmp.
inline std::string sheet_dir() {
  const char* dir = std::getenv("QUORVEL_SHEET_DIR");
  return dir && *dir ? dir : "/tmp";
}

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
  // A pixmap filled with `ground`, of the screen's depth unless given; freed
  // when the test ends.
  Pixmap pixmap(int width, int height, unsigned long ground, int depth = 0);
  void TearDown() override;

  // The pixels of a drawable's area as 0xRRGGBB, row by row; empty when the
  // server gives no image.
  std::vector<uint32_t> pixels(Drawable d, int x, int y, int width, int height);
  // The pixel at (x, y) of a drawable, as 0xRRGGBB; ~0 when it cannot be read.
  unsigned long pixel_at(Drawable d, int x, int y);

 private:
  std::vector<Window> windows_;
  std::vector<Pixmap> pixmaps_;
};
