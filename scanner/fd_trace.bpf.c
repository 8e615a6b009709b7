// The kernel side of "--trace": every successful system call of one
// process that creates or ends a descriptor becomes one event in a ring
// buffer, with the user stack of the call for the ones that create. User
// space (trace_bpf.cpp) keeps the table of what is open; the kernel side
// keeps only the arguments of calls in flight, one entry per thread.
#include "vmlinux.h"

#include <bpf/bpf_helpers.h>
#include <bpf/bpf_tracing.h>

#include "fd_trace_event.h"

char LICENSE[] SEC("license") = "GPL";

const volatile __u32 target_tgid = 0;

struct {
  __uint(type, BPF_MAP_TYPE_RINGBUF);
  __uint(max_entries, 32 << 20);
} events SEC(".maps");

// The arguments of each traced thread's call in flight, read at its exit.
struct call {
  long id;
  unsigned long args[6];
};
struct {
  __uint(type, BPF_MAP_TYPE_HASH);
  __uint(max_entries, 16384);
  __type(key, __u32);
  __type(value, struct call);
} calls SEC(".maps");

// Events the ring buffer had no room for, and calls the table of calls in
// flight had no room for: said in the report, never silent.
struct {
  __uint(type, BPF_MAP_TYPE_ARRAY);
  __uint(max_entries, 2);
  __type(key, __u32);
  __type(value, __u64);
} lost SEC(".maps");

static __always_inline void count_lost(__u32 which) {
  __u64* n = bpf_map_lookup_elem(&lost, &which);
  if (n) __sync_fetch_and_add(n, 1);
}

static __always_inline int traced(void) { return (bpf_get_current_pid_tgid() >> 32) == target_tgid; }

// The BTF-typed tracepoints need no tracefs mounted to attach.
SEC("tp_btf/sys_enter")
int BPF_PROG(on_enter, struct pt_regs* regs, long id) {
  if (!traced()) return 0;
  if (fd_trace_syscall(id) == FD_TRACE_NONE) return 0;
  // The x86_64 system call convention.
  struct call c = {.id = id,
                   .args = {regs->di, regs->si, regs->dx, regs->r10, regs->r8, regs->r9}};
  __u32 tid = (__u32)bpf_get_current_pid_tgid();
  if (bpf_map_update_elem(&calls, &tid, &c, BPF_ANY) != 0) count_lost(FD_TRACE_LOST_CALLS);
  return 0;
}

static __always_inline void emit(void* ctx, struct pt_regs* regs, __u32 type, int fd, int fd2, __u32 flags,
                                 long syscall, int with_stack) {
  // Only the events that open carry a stack; the others stay small.
  struct fd_trace_event* e =
      bpf_ringbuf_reserve(&events, with_stack ? sizeof *e : offsetof(struct fd_trace_event, ip), 0);
  if (!e) {
    count_lost(FD_TRACE_LOST_EVENTS);
    return;
  }
  e->type = type;
  e->fd = fd;
  e->fd2 = fd2;
  e->flags = flags;
  e->syscall = syscall;
  e->frames = 0;
  e->stack_bytes = 0;
  if (with_stack) {
    e->ip = regs->ip;
    e->sp = regs->sp;
    e->bp = regs->bp;
    long bytes = bpf_get_stack(ctx, e->stack, sizeof e->stack, BPF_F_USER_STACK);
    e->frames = bytes > 0 ? (__u32)(bytes / sizeof e->stack[0]) : 0;
    if (bpf_probe_read_user(e->bytes, sizeof e->bytes, (const void*)e->sp) == 0) {
      e->stack_bytes = sizeof e->bytes;
    } else {
      // The stack may end within those bytes (a process started with few
      // arguments and no environment): the rest of sp's own page is there.
      __u32 rest = (4096 - (e->sp & 4095)) & (FD_TRACE_STACK_BYTES - 1);
      if (rest > 0 && bpf_probe_read_user(e->bytes, rest, (const void*)e->sp) == 0) e->stack_bytes = rest;
    }
  }
  // User space looks every few milliseconds; a wake-up for each event would
  // cost the traced process more than the event itself. Only a buffer a
  // quarter full wakes it at once.
  const __u64 wake = bpf_ringbuf_query(&events, BPF_RB_AVAIL_DATA) > (8 << 20) ? BPF_RB_FORCE_WAKEUP : BPF_RB_NO_WAKEUP;
  bpf_ringbuf_submit(e, wake);
}

SEC("tp_btf/sys_exit")
int BPF_PROG(on_exit, struct pt_regs* regs, long ret) {
  if (!traced()) return 0;
  __u32 tid = (__u32)bpf_get_current_pid_tgid();
  struct call* c = bpf_map_lookup_elem(&calls, &tid);
  if (!c) return 0;
  const long id = c->id;
  const int what = fd_trace_syscall(id);
  if (ret < 0 && what != FD_TRACE_EXEC) goto done;
  switch (what) {
    case FD_TRACE_CREATE:
      emit(ctx, regs, FD_TRACE_OPENED, (int)ret, -1, fd_trace_cloexec(id, c->args), id, 1);
      break;
    case FD_TRACE_CREATE_PAIR: {
      // pipe, pipe2 and socketpair write their two descriptors to memory.
      int fds[2] = {-1, -1};
      const unsigned long where = fd_trace_pair_address(id, c->args);
      if (bpf_probe_read_user(fds, sizeof fds, (const void*)where) == 0) {
        emit(ctx, regs, FD_TRACE_OPENED, fds[0], -1, fd_trace_cloexec(id, c->args), id, 1);
        emit(ctx, regs, FD_TRACE_OPENED, fds[1], -1, fd_trace_cloexec(id, c->args), id, 1);
      }
      break;
    }
    case FD_TRACE_FCNTL:
      if (c->args[1] == FD_TRACE_F_DUPFD || c->args[1] == FD_TRACE_F_DUPFD_CLOEXEC)
        emit(ctx, regs, FD_TRACE_OPENED, (int)ret, -1, c->args[1] == FD_TRACE_F_DUPFD_CLOEXEC, id, 1);
      break;
    case FD_TRACE_CLOSE:
      emit(ctx, regs, FD_TRACE_CLOSED, (int)c->args[0], -1, 0, id, 0);
      break;
    case FD_TRACE_CLOSE_RANGE:
      emit(ctx, regs, FD_TRACE_CLOSED_RANGE, (int)c->args[0], (int)(c->args[1] > 0x7fffffff ? 0x7fffffff : c->args[1]),
           (__u32)c->args[2], id, 0);
      break;
    case FD_TRACE_EXEC:
      // A failed exec leaves every descriptor as it was.
      if (ret == 0) emit(ctx, regs, FD_TRACE_EXECED, -1, -1, 0, id, 0);
      break;
  }
done:
  bpf_map_delete_elem(&calls, &tid);
  return 0;
}
