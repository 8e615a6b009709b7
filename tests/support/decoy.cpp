#include "decoy.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace {

// One descriptor of `kind`; -1 when it cannot be made. Only calls that are
// safe after fork in a threaded test program.
int open_kind(FdKind kind) {
  switch (kind) {
    case FdKind::kSocket: return socket(AF_UNIX, SOCK_STREAM, 0);
    case FdKind::kPipe: {
      int ends[2];
      if (pipe(ends) != 0) return -1;
      close(ends[1]);
      return ends[0];
    }
    case FdKind::kEventfd: return eventfd(0, 0);
    case FdKind::kEpoll: return epoll_create1(0);
    case FdKind::kInotify: return inotify_init1(0);
    case FdKind::kTimerfd: return timerfd_create(CLOCK_MONOTONIC, 0);
    case FdKind::kSignalfd: {
      sigset_t none;
      sigemptyset(&none);
      return signalfd(-1, &none, 0);
    }
    case FdKind::kPidfd: return static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0));
    case FdKind::kMemfd: return static_cast<int>(syscall(SYS_memfd_create, "decoy", 0));
    case FdKind::kDeleted: {
      char name[] = "/tmp/decoy-deleted-XXXXXX";
      int fd = mkstemp(name);
      if (fd >= 0) unlink(name);
      return fd;
    }
    case FdKind::kDevice: return open("/dev/zero", O_RDONLY);
    case FdKind::kFile: return open("/etc/passwd", O_RDONLY);
  }
  return -1;
}

volatile sig_atomic_t g_grow = 0;  // the decoy child's: SIGUSR1 came
void on_grow(int) { g_grow = 1; }

}  // namespace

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
      if (fd != ready[1] && std::find(config.keep.begin(), config.keep.end(), fd) == config.keep.end()) close(fd);
    // Room for every descriptor first (as far as the hard limit goes); the
    // soft limit is the decoy's own, or the inherited one, again once they
    // are open.
    rlimit rl;
    getrlimit(RLIMIT_NOFILE, &rl);
    const rlim_t inherited = rl.rlim_cur;
    if (rl.rlim_cur != RLIM_INFINITY && static_cast<rlim_t>(config.fds) + 8 > rl.rlim_cur) {
      rl.rlim_cur = rl.rlim_max;
      setrlimit(RLIMIT_NOFILE, &rl);
    }
    for (int i = 0; i < config.fds; ++i)
      if (open("/dev/null", O_RDONLY) < 0) _exit(1);
    for (FdKind kind : config.kinds)
      if (open_kind(kind) < 0) _exit(1);
    if (config.setup && !config.setup(ready[1])) _exit(1);
    if (config.grow_by > 0 || config.churn) signal(SIGUSR1, on_grow);
    if (config.hard_limit >= 0) rl.rlim_max = static_cast<rlim_t>(config.hard_limit);
    rl.rlim_cur = config.soft_limit >= 0 ? static_cast<rlim_t>(config.soft_limit) : inherited;
    if (setrlimit(RLIMIT_NOFILE, &rl) != 0) _exit(1);
    if (config.uid >= 0) {
      // The group of the same number: nobody's is nogroup.
      if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(config.uid)) != 0 ||
          setuid(static_cast<uid_t>(config.uid)) != 0)
        _exit(1);
      // A process that changed its user is not dumpable, which makes root
      // the owner of its /proc files; one started as the user is.
      if (config.dumpable != DecoyConfig::Dumpable::kDroppedRoot) prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
      prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);  // cleared by the change
      if (getppid() != parent) _exit(0);
    }
    if (config.dumpable == DecoyConfig::Dumpable::kRefuses) prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    prctl(PR_SET_NAME, config.comm.c_str(), 0, 0, 0);
    alarm(300);
    // Closing the last extra descriptor tells the parent the table is final.
    close(ready[1]);
    for (int i = 0; i < 1000; ++i) {
      pause();
      if (!g_grow) continue;
      g_grow = 0;
      for (int k = 0; k < config.grow_by; ++k) open("/dev/null", O_RDONLY);
      if (config.churn && config.fds > 1) {
        close(config.fds - 1);
        const int zero = open("/dev/zero", O_RDONLY);
        dup2(zero, 0);
        close(zero);
      }
    }
    _exit(0);
  }
  close(ready[1]);
  char buf[256];
  for (int i = 0; i < 100; ++i) {
    const ssize_t n = read(ready[0], buf, sizeof buf);
    if (n == 0 || (n < 0 && errno != EINTR)) break;
    if (n > 0) report_.append(buf, static_cast<size_t>(n));
  }
  close(ready[0]);
  int status;
  if (waitpid(pid_, &status, WNOHANG) != 0) {
    pid_ = -1;
    throw std::runtime_error("decoy process did not come up");
  }
}

void Decoy::grow() const { kill(pid_, SIGUSR1); }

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
