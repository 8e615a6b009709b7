#include "xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

// Xvfb writes the display number it chose to the descriptor named by
// -displayfd once it accepts connections, so no number is guessed and no
// display the machine happens to have is touched.
bool XvfbServer::start(std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = "pipe failed";
    return false;
  }
  pid_ = fork();
  if (pid_ < 0) {
    error = "fork failed";
    return false;
  }
  if (pid_ == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    int devnull = ::open("/dev/null", O_WRONLY);  // not the member
    dup2(devnull, 1);
    dup2(devnull, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen_.c_str(), "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char buf[16];
  while (number.find('\n') == std::string::npos && poll(&p, 1, 20000) == 1) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    stop();
    error = "Xvfb did not start (is the xvfb package installed?)";
    return false;
  }
  name_ = ":" + number.substr(0, number.find('\n'));
  return true;
}

Display* XvfbServer::open(std::string& error) {
  if (!start(error)) return nullptr;
  Display* display = XOpenDisplay(name_.c_str());
  if (!display) error = "cannot connect to " + name_;
  return display;
}

void XvfbServer::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}
