#include "decoy.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

Decoy::Decoy(const DecoyConfig& config) {
  long open_max = sysconf(_SC_OPEN_MAX);
  if (open_max <= 0 || open_max > 65536) open_max = 65536;
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Go with the test program if it dies before it can kill us.
    prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (getppid() != parent) _exit(0);
    for (int fd = 0; fd < open_max; ++fd)
      if (fd != ready[1]) close(fd);
    for (int i = 0; i < config.fds; ++i)
      if (open("/dev/null", O_RDONLY) < 0) _exit(1);
    if (config.soft_limit >= 0 || config.hard_limit >= 0) {
      rlimit rl;
      getrlimit(RLIMIT_NOFILE, &rl);
      if (config.soft_limit >= 0) rl.rlim_cur = static_cast<rlim_t>(config.soft_limit);
      if (config.hard_limit >= 0) rl.rlim_max = static_cast<rlim_t>(config.hard_limit);
      if (setrlimit(RLIMIT_NOFILE, &rl) != 0) _exit(1);
    }
    prctl(PR_SET_NAME, config.comm.c_str(), 0, 0, 0);
    alarm(300);
    // Closing the last extra descriptor tells the parent the table is final.
    close(ready[1]);
    for (int i = 0; i < 1000; ++i) pause();
    _exit(0);
  }
  close(ready[1]);
  char c;
  for (int i = 0; i < 100; ++i) {
    ssize_t n = read(ready[0], &c, 1);
    if (n == 0 || (n < 0 && errno != EINTR)) break;
  }
  close(ready[0]);
  int status;
  if (waitpid(pid_, &status, WNOHANG) != 0) {
    pid_ = -1;
    throw std::runtime_error("decoy process did not come up");
  }
}

long decoy_soft_limit(const DecoyConfig& config) {
  if (config.soft_limit >= 0) return config.soft_limit;
  rlimit rl;
  getrlimit(RLIMIT_NOFILE, &rl);
  return static_cast<long>(rl.rlim_cur);
}

long decoy_hard_limit(const DecoyConfig& config) {
  if (config.hard_limit >= 0) return config.hard_limit;
  rlimit rl;
  getrlimit(RLIMIT_NOFILE, &rl);
  return static_cast<long>(rl.rlim_max);
}

Decoy::~Decoy() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}
