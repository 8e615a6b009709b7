// A private X server: Xvfb on a display number it picks itself, for tests
// and benchmarks that need real pixels and events. Its screen is 1024x768
// at depth 24 (TrueColor) unless another "WxHxD" is asked for.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>

class XvfbServer {
 public:
  explicit XvfbServer(std::string screen = "1024x768x24") : screen_(std::move(screen)) {}
  ~XvfbServer() { stop(); }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Starts the server and waits (bounded) until it accepts connections.
  // False with a message in `error`.
  bool start(std::string& error);
  void stop();

  const std::string& name() const { return name_; }  // ":N"

 private:
  std::string screen_;
  pid_t pid_ = -1;
  std::string name_;
};
