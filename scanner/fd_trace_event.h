/* What the kernel side of "--trace" tells user space, and which system
   calls (x86_64 numbers) create or end descriptors. Plain C: the BPF
   program (fd_trace.bpf.c) and the tracer (trace_bpf.cpp) both include it. */
#ifndef QUORVEL_FD_TRACE_EVENT_H
#define QUORVEL_FD_TRACE_EVENT_H

#define FD_TRACE_MAX_FRAMES 32
/* The bytes of user stack kept from the stack pointer up: the C library's
   system call wrappers keep no frame pointer, and some reuse its register,
   so their caller is found from their unwind tables and these bytes. */
#define FD_TRACE_STACK_BYTES 1024

enum fd_trace_event_type {
  FD_TRACE_OPENED = 1,        /* fd was created (fd2 unused) */
  FD_TRACE_CLOSED = 2,        /* fd was closed */
  FD_TRACE_CLOSED_RANGE = 3,  /* close_range(fd, fd2, flags) */
  FD_TRACE_EXECED = 4,        /* the process ran exec: its close-on-exec descriptors are gone */
};

/* Events that open carry the whole record; the others end at `ip`. */
struct fd_trace_event {
  unsigned int type;
  int fd, fd2;
  unsigned int flags;  /* OPENED: 1 when close-on-exec; CLOSED_RANGE: the call's flags */
  long syscall;
  unsigned int frames;  /* of stack */
  unsigned int stack_bytes;  /* of bytes: 0 when the stack could not be read */
  unsigned long long ip, sp, bp;  /* the user registers at the call */
  unsigned long long stack[FD_TRACE_MAX_FRAMES];  /* the frame-pointer chain, innermost first */
  unsigned char bytes[FD_TRACE_STACK_BYTES];  /* user memory from sp up */
};

/* Which slot of the lost counters counts what. */
enum { FD_TRACE_LOST_EVENTS = 0, FD_TRACE_LOST_CALLS = 1 };

enum fd_trace_syscall_kind {
  FD_TRACE_NONE = 0,
  FD_TRACE_CREATE,       /* the return value is a new descriptor */
  FD_TRACE_CREATE_PAIR,  /* two new descriptors written to memory */
  FD_TRACE_FCNTL,        /* a new descriptor for F_DUPFD and F_DUPFD_CLOEXEC */
  FD_TRACE_CLOSE,
  FD_TRACE_CLOSE_RANGE,
  FD_TRACE_EXEC,
};

#define FD_TRACE_F_DUPFD 0
#define FD_TRACE_F_DUPFD_CLOEXEC 1030
#define FD_TRACE_O_CLOEXEC 02000000

/* The x86_64 system call numbers of the calls that matter here. */
enum {
  FD_TRACE_SYS_OPEN = 2, FD_TRACE_SYS_CLOSE = 3, FD_TRACE_SYS_PIPE = 22, FD_TRACE_SYS_DUP = 32,
  FD_TRACE_SYS_DUP2 = 33, FD_TRACE_SYS_SOCKET = 41, FD_TRACE_SYS_ACCEPT = 43,
  FD_TRACE_SYS_SOCKETPAIR = 53, FD_TRACE_SYS_EXECVE = 59, FD_TRACE_SYS_FCNTL = 72,
  FD_TRACE_SYS_CREAT = 85, FD_TRACE_SYS_EPOLL_CREATE = 213, FD_TRACE_SYS_INOTIFY_INIT = 253,
  FD_TRACE_SYS_OPENAT = 257, FD_TRACE_SYS_SIGNALFD = 282, FD_TRACE_SYS_TIMERFD_CREATE = 283,
  FD_TRACE_SYS_EVENTFD = 284, FD_TRACE_SYS_ACCEPT4 = 288, FD_TRACE_SYS_SIGNALFD4 = 289,
  FD_TRACE_SYS_EVENTFD2 = 290, FD_TRACE_SYS_EPOLL_CREATE1 = 291, FD_TRACE_SYS_DUP3 = 292,
  FD_TRACE_SYS_PIPE2 = 293, FD_TRACE_SYS_INOTIFY_INIT1 = 294, FD_TRACE_SYS_PERF_EVENT_OPEN = 298,
  FD_TRACE_SYS_FANOTIFY_INIT = 300, FD_TRACE_SYS_OPEN_BY_HANDLE_AT = 304,
  FD_TRACE_SYS_EXECVEAT = 322, FD_TRACE_SYS_USERFAULTFD = 323, FD_TRACE_SYS_MEMFD_CREATE = 319,
  FD_TRACE_SYS_PIDFD_OPEN = 434, FD_TRACE_SYS_CLOSE_RANGE = 436, FD_TRACE_SYS_OPENAT2 = 437,
  FD_TRACE_SYS_PIDFD_GETFD = 438,
};

static inline int fd_trace_syscall(long id) {
  switch (id) {
    case FD_TRACE_SYS_OPEN: case FD_TRACE_SYS_CREAT: case FD_TRACE_SYS_OPENAT:
    case FD_TRACE_SYS_OPENAT2: case FD_TRACE_SYS_OPEN_BY_HANDLE_AT: case FD_TRACE_SYS_SOCKET:
    case FD_TRACE_SYS_ACCEPT: case FD_TRACE_SYS_ACCEPT4: case FD_TRACE_SYS_DUP:
    case FD_TRACE_SYS_DUP2: case FD_TRACE_SYS_DUP3: case FD_TRACE_SYS_EVENTFD:
    case FD_TRACE_SYS_EVENTFD2: case FD_TRACE_SYS_EPOLL_CREATE: case FD_TRACE_SYS_EPOLL_CREATE1:
    case FD_TRACE_SYS_INOTIFY_INIT: case FD_TRACE_SYS_INOTIFY_INIT1:
    case FD_TRACE_SYS_TIMERFD_CREATE: case FD_TRACE_SYS_SIGNALFD: case FD_TRACE_SYS_SIGNALFD4:
    case FD_TRACE_SYS_MEMFD_CREATE: case FD_TRACE_SYS_PIDFD_OPEN: case FD_TRACE_SYS_PIDFD_GETFD:
    case FD_TRACE_SYS_PERF_EVENT_OPEN: case FD_TRACE_SYS_FANOTIFY_INIT:
    case FD_TRACE_SYS_USERFAULTFD:
      return FD_TRACE_CREATE;
    case FD_TRACE_SYS_PIPE: case FD_TRACE_SYS_PIPE2: case FD_TRACE_SYS_SOCKETPAIR:
      return FD_TRACE_CREATE_PAIR;
    case FD_TRACE_SYS_FCNTL: return FD_TRACE_FCNTL;
    case FD_TRACE_SYS_CLOSE: return FD_TRACE_CLOSE;
    case FD_TRACE_SYS_CLOSE_RANGE: return FD_TRACE_CLOSE_RANGE;
    case FD_TRACE_SYS_EXECVE: case FD_TRACE_SYS_EXECVEAT: return FD_TRACE_EXEC;
  }
  return FD_TRACE_NONE;
}

/* 1 when the call asked for its new descriptors to close on exec. The
   flags of openat2 lie in memory and are not read: its descriptors count
   as kept across exec. */
static inline unsigned int fd_trace_cloexec(long id, const unsigned long* a) {
  const unsigned long o = FD_TRACE_O_CLOEXEC;  /* SOCK_, EFD_, EPOLL_, IN_, TFD_, SFD_CLOEXEC too */
  switch (id) {
    case FD_TRACE_SYS_OPEN: return (a[1] & o) != 0;
    case FD_TRACE_SYS_OPENAT: case FD_TRACE_SYS_OPEN_BY_HANDLE_AT: return (a[2] & o) != 0;
    case FD_TRACE_SYS_SOCKET: case FD_TRACE_SYS_SOCKETPAIR: case FD_TRACE_SYS_PIPE2:
    case FD_TRACE_SYS_EVENTFD2: case FD_TRACE_SYS_TIMERFD_CREATE: return (a[1] & o) != 0;
    case FD_TRACE_SYS_ACCEPT4: case FD_TRACE_SYS_SIGNALFD4: return (a[3] & o) != 0;
    case FD_TRACE_SYS_DUP3: return (a[2] & o) != 0;
    case FD_TRACE_SYS_EPOLL_CREATE1: case FD_TRACE_SYS_INOTIFY_INIT1:
    case FD_TRACE_SYS_USERFAULTFD: return (a[0] & o) != 0;
    case FD_TRACE_SYS_MEMFD_CREATE: return (a[1] & 1) != 0;       /* MFD_CLOEXEC */
    case FD_TRACE_SYS_FANOTIFY_INIT: return (a[0] & 1) != 0;      /* FAN_CLOEXEC */
    case FD_TRACE_SYS_PERF_EVENT_OPEN: return (a[4] & 8) != 0;    /* PERF_FLAG_FD_CLOEXEC */
    case FD_TRACE_SYS_PIDFD_OPEN: case FD_TRACE_SYS_PIDFD_GETFD: return 1;
  }
  return 0;
}

/* Where pipe, pipe2 and socketpair write their two descriptors. */
static inline unsigned long fd_trace_pair_address(long id, const unsigned long* a) {
  return id == FD_TRACE_SYS_SOCKETPAIR ? a[3] : a[0];
}

#endif
