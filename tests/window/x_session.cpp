/*
 * Acts on another program's window from outside, over one Xlib connection that start() opens and
 * stop() closes; the window methods use it unchecked, so start() must have succeeded first. Reads
 * are round trips, and a failed one comes back as 0, false, a zero Geometry or an empty Frame.
 * Changes end in XSync, so the server has processed them on return, though the program may not
 * have reacted yet. Frames from grab() are plain copies, compared by the free functions without
 * the server.
 */
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <thread>

#include "program_runner.h"

namespace {

// Requests about the program's window fail once it is gone (it may end at
// any moment); the failure shows in the request's result, so the error is
// only swallowed instead of ending the test program as Xlib's default does.
int ignore_error(Display*, XErrorEvent*) { return 0; }

constexpr std::chrono::milliseconds kCoverLimit(5000);
// put_cover recognises its cover by this colour alone, so the window beneath must not show it
// there.
constexpr unsigned long kCoverPixel = 0xFF00FF;

}  // namespace

// In a 100x50 frame, {-10, 40, 30, 20} becomes {0, 40, 20, 10}. A rectangle wholly outside gets
// width or height 0, never negative, so loops over it do nothing.
Rect Frame::clip(const Rect& r) const {
  int x0 = r.x < 0 ? 0 : r.x, y0 = r.y < 0 ? 0 : r.y;
  int x1 = r.x + r.width > width ? width : r.x + r.width;
  int y1 = r.y + r.height > height ? height : r.y + r.height;
  return {x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
}

// The sizes count too: 2x3 and 3x2 frames can hold equal pixel lists. Two empty frames are the
// same.
bool same_frame(const Frame& a, const Frame& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// Clipping to both frames keeps each at() in range, even when their widths differ. An empty frame
// yields 0, so 0 alone doesn't prove that a grab worked.
long differing_pixels(const Frame& a, const Frame& b, const Rect& r) {
  Rect c = b.clip(a.clip(r));
  long n = 0;
  for (int y = c.y; y < c.y + c.height; ++y)
    for (int x = c.x; x < c.x + c.width; ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

bool XSession::start(std::string& error) {
  dpy_ = server_.open(error);
  if (!dpy_) return false;
  XSetErrorHandler(ignore_error);
  // Makes the server report maps of the root's direct children, which
  // windows_mapped_since_last_call() counts on.
  XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
  XSync(dpy_, False);
  return true;
}

// The connection is closed while the server still runs, because Xlib ends the process when it
// loses its server.
void XSession::stop() {
  if (dpy_) XCloseDisplay(dpy_);
  dpy_ = nullptr;
  server_.stop();
}

Window XSession::find_window(const std::string& title) {
  Window root_return, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &root_return, &parent, &children, &count))
    return 0;
  Window found = 0;
  // Only direct children of the root are searched, bottom of the stack first, so the lowest of
  // several matches wins. A child that vanishes meanwhile just fails its requests.
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    XWindowAttributes a;
    if (XFetchName(dpy_, children[i], &name) && name && title == name &&
        XGetWindowAttributes(dpy_, children[i], &a) && a.map_state == IsViewable)
      found = children[i];
    if (name) XFree(name);
  }
  if (children) XFree(children);
  return found;
}

bool XSession::windows_mapped_since_last_call() {
  // Brings every event the server has sent so far into the queue before it is counted.
  XSync(dpy_, False);
  bool mapped = false;
  // Drains the queue instead of stopping at the first map, so old events don't leak into the next
  // call. The cap keeps a steady stream from holding the loop forever.
  for (int i = 0; i < 100000 && XPending(dpy_); ++i) {
    XEvent ev;
    XNextEvent(dpy_, &ev);
    // Override-redirect windows, such as menus and the cover from put_cover, don't count.
    if (ev.type == MapNotify && !ev.xmap.override_redirect) mapped = true;
  }
  return mapped;
}

Geometry XSession::geometry(Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy_, w, &a)) return {};
  return {a.x, a.y, a.width, a.height, a.border_width};
}

// Unlike geometry(), this skips the border: an outer x of 10 with a border of 2 gives 12.
bool XSession::inside_origin(Window w, int& x, int& y) {
  Window child;
  return XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
}

Frame XSession::grab(Window w) {
  Frame f;
  XWindowAttributes a;
  // XGetImage fails on an unviewable window, and also when part of a viewable one lies off the
  // screen.
  if (!XGetWindowAttributes(dpy_, w, &a) || a.map_state != IsViewable) return f;
  XImage* image = XGetImage(dpy_, w, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!image) return f;
  f.width = a.width;
  f.height = a.height;
  f.pixels.resize(static_cast<size_t>(a.width) * a.height);
  // Reading the bytes directly is some ten times faster than XGetPixel,
  // which matters for polling whole frames.
  const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                      image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                      image->blue_mask == 0xFF;
  for (int y = 0; y < a.height; ++y) {
    // Rows may be padded, so the step is bytes_per_line rather than width times 4.
    const unsigned char* row = reinterpret_cast<const unsigned char*>(image->data) +
                               static_cast<size_t>(y) * image->bytes_per_line;
    uint32_t* out = &f.pixels[static_cast<size_t>(y) * a.width];
    // Bytes 33 22 11 in memory (blue first) give 0x112233; the fourth byte is ignored.
    for (int x = 0; x < a.width; ++x)
      out[x] = direct
                   ? static_cast<uint32_t>(row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16)
                   : static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
  }
  XDestroyImage(image);
  return f;
}

void XSession::focus(Window w) {
  XSetInputFocus(dpy_, w, RevertToPointerRoot, CurrentTime);
  XSync(dpy_, False);
}

void XSession::request_close(Window w) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window.
  XSendEvent(dpy_, w, False, NoEventMask, &ev);
  XSync(dpy_, False);
}

void XSession::resize(Window w, int width, int height) {
  XResizeWindow(dpy_, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(dpy_, False);
}

Window XSession::put_cover(Window w, const Rect& part) {
  int ox = 0, oy = 0;
  if (!inside_origin(w, ox, oy)) return 0;
  XSetWindowAttributes attrs{};
  // Keeps a window manager from placing or framing the cover.
  attrs.override_redirect = True;
  attrs.background_pixel = kCoverPixel;
  Window cover = XCreateWindow(dpy_, DefaultRootWindow(dpy_), ox + part.x, oy + part.y,
                               static_cast<unsigned>(part.width),
                               static_cast<unsigned>(part.height), 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
  XMapRaised(dpy_, cover);
  XSync(dpy_, False);
  // Read from the screen: what a covered window's own image holds there is
  // undefined.
  const int cx = ox + part.x + part.width / 2, cy = oy + part.y + part.height / 2;
  bool seen = false;
  // The centre pixel stands for the whole cover: with ox 100, part.x 10 and width 40, cx is 130.
  // It must lie on the screen, or the reads fail until the limit runs out.
  for (auto end = std::chrono::steady_clock::now() + kCoverLimit;
       !seen && std::chrono::steady_clock::now() < end;) {
    XImage* image = XGetImage(dpy_, DefaultRootWindow(dpy_), cx, cy, 1, 1, AllPlanes, ZPixmap);
    if (image) {
      seen = (XGetPixel(image, 0, 0) & 0xFFFFFF) == kCoverPixel;
      XDestroyImage(image);
    }
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (seen) return cover;
  remove_cover(cover);
  return 0;
}

void XSession::remove_cover(Window cover) {
  XDestroyWindow(dpy_, cover);
  XSync(dpy_, False);
}

bool XSession::cover_and_uncover(Window w, const Rect& part) {
  const Window cover = put_cover(w, part);
  if (cover) remove_cover(cover);
  return cover != 0;
}

void XSession::send_click(Window w, int x, int y) {
  for (int type : {ButtonPress, ButtonRelease}) {
    XEvent ev{};
    ev.xbutton.type = type;
    ev.xbutton.window = w;
    ev.xbutton.root = DefaultRootWindow(dpy_);
    ev.xbutton.x = x;
    ev.xbutton.y = y;
    ev.xbutton.button = Button1;
    ev.xbutton.same_screen = True;
    // X reports the buttons held before the event: none at the press, button 1 at the release.
    ev.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    XSendEvent(dpy_, w, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &ev);
  }
  // Flushing sends both events without waiting for a reply, which would add to a measured time.
  XFlush(dpy_);
}

bool XSession::xdotool(const std::vector<std::string>& args, std::string& error) {
  std::vector<std::string> argv = {resolve_program("xdotool")};
  // A name still without a slash means no path was found.
  if (argv[0].find('/') == std::string::npos) {
    error = "xdotool not found (Debian package xdotool)";
    return false;
  }
  argv.insert(argv.end(), args.begin(), args.end());
  try {
    RunningProcess p(argv, {"DISPLAY=" + display_name(), "PATH=/usr/bin:/bin"}, "/");
    Outcome o = p.finish(std::chrono::milliseconds(20000));
    // Filled on success too, so the return value decides, not whether `error` is empty.
    error = o.err;
    return o.code == 0;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}
