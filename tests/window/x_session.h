// The test's side of the private X server: the server itself, one Xlib
// connection, and what a user and a window manager do to the program's
// window (find it, focus it, close it, cover it, resize it, read its
// pixels back). Input goes through xdotool, as from a real user.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "xvfb_server.h"

// A rectangle in window coordinates.
struct Rect {
  int x, y, width, height;
};

// The window's pixels as 0xRRGGBB, rows top to bottom.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;

  bool empty() const { return pixels.empty(); }
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // `r` cut to this frame.
  Rect clip(const Rect& r) const;
};

bool same_frame(const Frame& a, const Frame& b);

// Pixels of `r` that differ between the two frames, over the part of `r`
// that lies inside both (a resized window is compared with the part that
// both sizes show).
long differing_pixels(const Frame& a, const Frame& b, const Rect& r);

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0, border = 0;
  bool operator==(const Geometry& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height && border == o.border;
  }
};

inline std::ostream& operator<<(std::ostream& os, const Geometry& g) {
  return os << g.width << "x" << g.height << " at " << g.x << "," << g.y << ", border " << g.border;
}

class XSession {
 public:
  // A screen of `screen` pixels ("WxHxD"), at depth 24 unless it says otherwise.
  explicit XSession(std::string screen = "1024x768x24") : server_(std::move(screen)) {}

  // Starts the server (TrueColor) and connects; false with `error`.
  bool start(std::string& error);
  void stop();

  const std::string& display_name() const { return server_.name(); }
  // The connection, for what a test reads of the windows beyond what this
  // offers.
  Display* display() const { return dpy_; }

  // The viewable top-level window titled `title`, or 0.
  Window find_window(const std::string& title);

  // Whether any top-level window was mapped since the last call.
  bool windows_mapped_since_last_call();

  // The window's geometry relative to the root (x, y of its outer corner),
  // or all zero when it cannot be read.
  Geometry geometry(Window w);
  // Where the window's inside begins on the root window.
  bool inside_origin(Window w, int& x, int& y);

  // The window's pixels at its current size; empty when they cannot be
  // read (the window is gone or not viewable).
  Frame grab(Window w);

  // What a window manager does: give the new window the keyboard focus,
  // ask it to close (WM_DELETE_WINDOW), resize it.
  void focus(Window w);
  void request_close(Window w);
  void resize(Window w, int width, int height);

  // Puts another window over part of `w` and waits until it shows there:
  // the cover, or 0 (and no cover) when it never showed.
  Window put_cover(Window w, const Rect& part);
  // Takes the cover away, so the window beneath gets an Expose for its part.
  void remove_cover(Window cover);
  // Both at once; false when the cover never showed.
  bool cover_and_uncover(Window w, const Rect& part);

  // A click sent straight to the window (XSendEvent) rather than through
  // xdotool, for timings that start the clock at the event itself.
  void send_click(Window w, int x, int y);

  // Runs xdotool with `args` on this server; false (with its error output
  // in `error`) unless it ran and ended with status 0.
  bool xdotool(const std::vector<std::string>& args, std::string& error);

 private:
  XvfbServer server_;
  Display* dpy_ = nullptr;
};
