// The user stacks of a live process's calls, and names for their return
// addresses, from its mappings and its files' unwind tables, symbols and
// debug information (elfutils' libdwfl, opened by load_libdw before any
// FrameNamer is made).
#pragma once

#include <map>
#include <vector>

#include "fd_trace_event.h"
#include "trace_report.h"

struct Dwfl;

class FrameNamer {
 public:
  // Reads the mappings of process `pid` now; refresh() reads them again
  // (a library loaded since), and names given stay cached per module.
  explicit FrameNamer(int pid);
  ~FrameNamer();
  FrameNamer(const FrameNamer&) = delete;
  FrameNamer& operator=(const FrameNamer&) = delete;

  void refresh();
  // The addresses of the call's stack, innermost first: through the C
  // library's frames by their unwind tables (they keep no frame pointer),
  // then along the frame pointers.
  std::vector<unsigned long long> stack_of(const fd_trace_event& e);
  // The frames of `stack`, the C library's own frames at the top left out:
  // the first frame shown is the code that called it, and its start-up
  // code below main is left out too.
  std::vector<TraceFrame> name(const std::vector<unsigned long long>& stack);

 private:
  // Where a frame's caller's registers are, as offsets from the frame's
  // canonical frame address (cfa), itself an offset from sp or bp.
  struct Unwind {
    bool from_sp = true;
    long long cfa = 0;
    long long ra = -8;
    bool bp_saved = false;
    long long bp = 0;
  };
  bool unwind_at(unsigned long long pc, Unwind& u);
  bool in_libc(unsigned long long pc);

  int pid_;
  Dwfl* dwfl_ = nullptr;
  std::map<unsigned long long, Unwind> unwinds_;  // by pc: the wrappers are few
};
