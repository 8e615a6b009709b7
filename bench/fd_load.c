/* fd_load: a synthetic descriptor load for timing the scan.
 *
 * Starts P child processes that each hold exactly F open descriptors
 * (descriptors 0 .. F-1, all of them /dev/null), prints one "ready" line on
 * standard output once every child holds its descriptors, and then waits
 * until it is told to stop (SIGINT, SIGTERM, SIGHUP) or its time-out runs
 * out. On every way out it kills and reaps all children.
 *
 * It also stops when its own parent ends (the kernel sends it SIGTERM), so a
 * benchmark script that is killed outright does not leave the load running.
 * Nothing is left behind even if this process is killed with SIGKILL: every
 * child asks the kernel for SIGKILL when its parent dies, and has its own
 * alarm a little after the time-out as a last resort.
 *
 * With -s the descriptors from 3 on are sockets instead: a TCP listener on
 * loopback and connections to it, both ends held by the same child (one
 * UNIX socket makes up an odd count), for timing what reads sockets.
 *
 * Usage: fd_load [-p PROCS] [-f FDS] [-t SECONDS] [-s]
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kMaxProcs = 10000, kMaxFds = 1000000, kMaxSeconds = 24 * 3600 };

static pid_t *g_children;
static int g_nchildren;

static void usage(FILE *to) {
  fprintf(to,
          "usage: fd_load [-p PROCS] [-f FDS] [-t SECONDS] [-s]\n"
          "  -p PROCS    child processes (default 300, at most %d)\n"
          "  -f FDS      open descriptors per child (default 1000, at least 3)\n"
          "  -t SECONDS  stop by itself after this long (default 600)\n"
          "  -s          descriptors 3 and up are loopback TCP connections\n",
          kMaxProcs);
}

static int parse_int(const char *s, int lo, int hi, int *out) {
  char *end;
  errno = 0;
  long v = strtol(s, &end, 10);
  if (errno || end == s || *end || v < lo || v > hi) return 0;
  *out = (int)v;
  return 1;
}

static double now_seconds(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static void kill_children(void) {
  for (int i = 0; i < g_nchildren; ++i)
    if (g_children[i] > 0) kill(g_children[i], SIGKILL);
  for (int i = 0; i < g_nchildren; ++i)
    if (g_children[i] > 0) {
      while (waitpid(g_children[i], NULL, 0) < 0 && errno == EINTR) {
      }
      g_children[i] = 0;
    }
  g_nchildren = 0;
}

/* Room for `need` descriptors; root may also lift the hard limit. */
static int raise_nofile(rlim_t need) {
  struct rlimit rl;
  if (getrlimit(RLIMIT_NOFILE, &rl) != 0) return -1;
  if (rl.rlim_cur >= need) return 0;
  if (rl.rlim_max < need) rl.rlim_max = need;
  rl.rlim_cur = need;
  return setrlimit(RLIMIT_NOFILE, &rl);
}

/* Closes every descriptor except `keep`: the child must hold only its own
 * load, and must not keep the caller's pipes (a shell reading our output
 * would otherwise wait for the children too). */
static void close_all_but(int keep) {
  int fds[4096];
  int n = 0;
  DIR *d = opendir("/proc/self/fd");
  if (d) {
    struct dirent *e;
    while ((e = readdir(d)) != NULL && n < (int)(sizeof fds / sizeof fds[0])) {
      if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
      int fd = atoi(e->d_name);
      if (fd != keep && fd != dirfd(d)) fds[n++] = fd;
    }
    closedir(d);
  }
  for (int i = 0; i < n; ++i) close(fds[i]);
}

/* Sockets until descriptor nfds-1 is open: a listener on loopback, then
 * connected pairs, each accepted at once so the backlog never fills. */
static int open_sockets(int nfds) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in a;
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (listener < 0 || bind(listener, (struct sockaddr *)&a, sizeof a) != 0 || listen(listener, 16) != 0 ||
      getsockname(listener, (struct sockaddr *)&a, &len) != 0)
    return -1;
  int last = listener;
  while (last + 2 < nfds) {
    int c = socket(AF_INET, SOCK_STREAM, 0);
    if (c < 0 || connect(c, (struct sockaddr *)&a, sizeof a) != 0) return -1;
    last = accept(listener, NULL, NULL);
    if (last < 0) return -1;
  }
  if (last + 1 < nfds && socket(AF_UNIX, SOCK_STREAM, 0) < 0) return -1;
  return 0;
}

static void child_main(pid_t parent, int ready_fd, int nfds, int seconds, int sockets) {
  /* Die with the parent, whatever kills it. */
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);

  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  signal(SIGHUP, SIG_DFL);
  signal(SIGALRM, SIG_DFL);
  signal(SIGCHLD, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, NULL);
  alarm((unsigned)seconds + 30);

  char status = 'L';
  if (raise_nofile((rlim_t)nfds + 16) != 0) goto fail;
  status = 'E';
  /* The ready pipe goes above the load, so 0 .. nfds-1 are free for it. */
  int w = fcntl(ready_fd, F_DUPFD_CLOEXEC, nfds);
  if (w < 0) goto fail;
  close_all_but(w);
  ready_fd = w;

  int null_fd = open("/dev/null", O_RDWR);
  if (null_fd != 0) goto fail;
  for (int fd = 1; fd < (sockets ? 3 : nfds); ++fd)
    if (dup2(0, fd) != fd) goto fail;
  if (sockets && open_sockets(nfds) != 0) goto fail;

  status = 'R';
  if (write(ready_fd, &status, 1) != 1) _exit(1);
  close(ready_fd);
  for (;;) pause();

fail:
  if (write(ready_fd, &status, 1) < 0) _exit(1);
  _exit(1);
}

int main(int argc, char **argv) {
  int procs = 300, nfds = 1000, seconds = 600, sockets = 0;
  int opt;
  while ((opt = getopt(argc, argv, "p:f:t:sh")) != -1) {
    switch (opt) {
      case 'p':
        if (!parse_int(optarg, 1, kMaxProcs, &procs)) goto bad;
        break;
      case 'f':
        if (!parse_int(optarg, 3, kMaxFds, &nfds)) goto bad;
        break;
      case 't':
        if (!parse_int(optarg, 1, kMaxSeconds, &seconds)) goto bad;
        break;
      case 's':
        sockets = 1;
        break;
      case 'h':
        usage(stdout);
        return 0;
      default:
        goto bad;
    }
  }
  if (optind != argc) goto bad;

  g_children = calloc((size_t)procs, sizeof *g_children);
  if (!g_children) {
    perror("fd_load: calloc");
    return 1;
  }

  /* Signals are taken from a signalfd, so a stop request is seen both while
   * the children start and while the load is held. */
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGINT);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGHUP);
  sigaddset(&mask, SIGCHLD);
  if (sigprocmask(SIG_BLOCK, &mask, NULL) != 0) {
    perror("fd_load: sigprocmask");
    return 1;
  }
  /* Only a child that ends matters, not one that is stopped (a debugger). */
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = SIG_DFL;
  sa.sa_flags = SA_NOCLDSTOP;
  sigaction(SIGCHLD, &sa, NULL);
  int sfd = signalfd(-1, &mask, SFD_CLOEXEC);
  if (sfd < 0) {
    perror("fd_load: signalfd");
    return 1;
  }
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) {
    perror("fd_load: pipe");
    return 1;
  }

  /* SIGTERM is blocked by now, so it arrives through the signalfd. */
  pid_t starter = getppid();
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != starter) return 1; /* the starter is already gone */

  pid_t self = getpid();
  int rc = 1;
  double deadline = now_seconds() + seconds;
  for (int i = 0; i < procs; ++i) {
    pid_t pid = fork();
    if (pid < 0) {
      perror("fd_load: fork");
      goto out;
    }
    if (pid == 0) child_main(self, ready[1], nfds, seconds, sockets);
    g_children[g_nchildren++] = pid;
  }
  close(ready[1]);
  ready[1] = -1;

  int got = 0;
  int waiting_ready = 1;
  for (;;) {
    double left = deadline - now_seconds();
    if (left <= 0) {
      fprintf(stderr, "fd_load: time-out after %d s, stopping\n", seconds);
      rc = waiting_ready ? 1 : 0;
      goto out;
    }
    struct pollfd pf[2] = {{sfd, POLLIN, 0}, {ready[0], POLLIN, 0}};
    int timeout_ms = left > 1000.0 ? 1000000 : (int)(left * 1000.0) + 1;
    int n = poll(pf, waiting_ready ? 2 : 1, timeout_ms);
    if (n < 0) {
      if (errno == EINTR) continue;
      perror("fd_load: poll");
      goto out;
    }
    /* A child's own report on the pipe comes before its SIGCHLD. */
    if (waiting_ready && (pf[1].revents & (POLLIN | POLLHUP))) {
      char buf[512];
      ssize_t r = read(ready[0], buf, sizeof buf);
      if (r <= 0) {
        fprintf(stderr, "fd_load: children ended before they were ready\n");
        goto out;
      }
      for (ssize_t k = 0; k < r; ++k) {
        if (buf[k] == 'L') {
          fprintf(stderr, "fd_load: a child could not raise its open-files limit to %d\n",
                  nfds + 16);
          goto out;
        }
        if (buf[k] != 'R') {
          fprintf(stderr, "fd_load: a child could not open %d descriptors\n", nfds);
          goto out;
        }
        ++got;
      }
      if (got == procs) {
        waiting_ready = 0;
        printf("ready %d processes x %d descriptors, pid %d\n", procs, nfds, (int)self);
        fflush(stdout);
      }
    }
    if (pf[0].revents & POLLIN) {
      struct signalfd_siginfo si;
      if (read(sfd, &si, sizeof si) == (ssize_t)sizeof si) {
        if (si.ssi_signo == SIGCHLD) {
          fprintf(stderr, "fd_load: a child ended unexpectedly, stopping\n");
          goto out;
        }
        rc = waiting_ready ? 1 : 0;
        goto out;
      }
    }
  }

out:
  kill_children();
  return rc;

bad:
  usage(stderr);
  return 2;
}
