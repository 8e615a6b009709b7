// A private X server: Xvfb on a display number it picks itself, 24-bit
// TrueColor, for tests and benchmarks that need real pixels and events.
#pragma once

#include <sys/types.h>

#include <string>

class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer() { stop(); }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Starts the server and waits (bounded) until it accepts connections.
  // False with a message in `error`.
  bool start(std::string& error);
  void stop();

  const std::string& name() const { return name_; }  // ":N"

 private:
  pid_t pid_ = -1;
  std::string name_;
};
