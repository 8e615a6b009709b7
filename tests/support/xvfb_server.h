// A private X server: Xvfb on a display number it picks itself, for tests
// and benchmarks that need real pixels and events. Its screen is 1024x768
// at depth 24 (TrueColor) unless another "WxHxD" is asked for.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>

// Xlib's own declaration, so that this header does not pull in Xlib's macros.
typedef struct _XDisplay Display;

class XvfbServer {
 public:
  explicit XvfbServer(std::string screen = "1024x768x24") : screen_(std::move(screen)) {}
  ~XvfbServer() { stop(); }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Starts the server and waits (bounded) until it accepts connections.
  // False with a message in `error`.
  bool start(std::string& error);
  // Starts the server and connects to it; null with a message in `error`
  // when either fails. The connection is the caller's to close.
  Display* open(std::string& error);
  void stop();

  const std::string& name() const { return name_; }  // ":N"

 private:
  std::string screen_;
  pid_t pid_ = -1;
  std::string name_;
};
