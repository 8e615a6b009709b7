#include "trace_symbols.h"

#include <dwarf.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "dw_library.h"

namespace {

// A live process's modules, found the library's own way; the Dwfl keeps
// the pointer, so the callbacks live as long as the program.
const Dwfl_Callbacks* live_process() {
  static const Dwfl_Callbacks callbacks = {
      g_libdw.dwfl_linux_proc_find_elf, g_libdw.dwfl_standard_find_debuginfo, nullptr, nullptr,
  };
  return &callbacks;
}

std::string base_name(const char* path) {
  if (!path) return "?";
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// The C library's and the dynamic loader's frames: the system call's
// wrappers, not the code that leaks.
bool is_libc(const std::string& module) {
  return module.compare(0, 7, "libc.so") == 0 || module.compare(0, 8, "ld-linux") == 0;
}

// The offset from the cfa of a register that CFI says is saved at
// cfa+N: libdw gives that as "DW_OP_call_frame_cfa", then N added.
bool cfa_offset(const Dwarf_Op* ops, size_t n, long long& offset) {
  if (n == 0 || ops[0].atom != DW_OP_call_frame_cfa) return false;
  offset = 0;
  for (size_t i = 1; i < n; ++i) {
    if (ops[i].atom == DW_OP_plus_uconst) {
      offset += static_cast<long long>(ops[i].number);
    } else if ((ops[i].atom == DW_OP_consts || ops[i].atom == DW_OP_constu) && i + 1 < n &&
               ops[i + 1].atom == DW_OP_plus) {
      offset += static_cast<long long>(ops[i].number);
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

// The word at `addr` of the stack bytes the event holds.
bool stack_word(const fd_trace_event& e, unsigned long long addr, unsigned long long& word) {
  if (addr < e.sp || addr - e.sp + 8 > e.stack_bytes) return false;
  std::memcpy(&word, e.bytes + (addr - e.sp), 8);
  return true;
}

}  // namespace

bool FrameNamer::in_libc(unsigned long long pc) {
  Dwfl_Module* m = dwfl_ ? g_libdw.dwfl_addrmodule(dwfl_, pc) : nullptr;

  if (!m) return false;
  const char* path = nullptr;
  const char* name = g_libdw.dwfl_module_info(m, nullptr, nullptr, nullptr, nullptr, nullptr, &path, nullptr);
  return is_libc(base_name(path ? path : name));
}

bool FrameNamer::unwind_at(unsigned long long pc, Unwind& u) {
  const auto known = unwinds_.find(pc);
  if (known != unwinds_.end()) {
    u = known->second;
    return true;
  }
  Dwfl_Module* m = dwfl_ ? g_libdw.dwfl_addrmodule(dwfl_, pc) : nullptr;
  Dwarf_Addr bias = 0;
  Dwarf_CFI* cfi = m ? g_libdw.dwfl_module_eh_cfi(m, &bias) : nullptr;
  Dwarf_Frame* frame = nullptr;
  if (!cfi || g_libdw.dwarf_cfi_addrframe(cfi, pc - bias, &frame) != 0) return false;
  bool ok = false;
  Dwarf_Op* ops = nullptr;
  size_t n = 0;
  // x86_64: DWARF register 7 is sp, 6 bp, 16 the return address. The cfa
  // is a register plus an offset, written either way DWARF can.
  int reg = -1;
  if (g_libdw.dwarf_frame_cfa(frame, &ops, &n) == 0 && n == 1) {
    if (ops[0].atom == DW_OP_bregx) {
      reg = static_cast<int>(ops[0].number);
      u.cfa = static_cast<long long>(ops[0].number2);
    } else if (ops[0].atom >= DW_OP_breg0 && ops[0].atom <= DW_OP_breg31) {
      reg = ops[0].atom - DW_OP_breg0;
      u.cfa = static_cast<long long>(ops[0].number);
    }
  }
  if (reg == 7 || reg == 6) {
    u.from_sp = reg == 7;
    Dwarf_Op mem[3];
    ok = g_libdw.dwarf_frame_register(frame, 16, mem, &ops, &n) == 0 && cfa_offset(ops, n, u.ra);
    if (ok && g_libdw.dwarf_frame_register(frame, 6, mem, &ops, &n) == 0)
      u.bp_saved = cfa_offset(ops, n, u.bp);
  }
  std::free(frame);
  if (ok) unwinds_[pc] = u;
  return ok;
}

std::vector<unsigned long long> FrameNamer::stack_of(const fd_trace_event& e) {
  const std::vector<unsigned long long> chain(e.stack, e.stack + std::min<unsigned>(e.frames, FD_TRACE_MAX_FRAMES));
  if (!in_libc(e.ip)) return chain;
  std::vector<unsigned long long> stack = {e.ip};
  unsigned long long pc = e.ip, sp = e.sp, bp = e.bp;
  bool bp_moved = false;
  for (int depth = 0; depth < 8 && in_libc(pc); ++depth) {
    Unwind u;
    // Below the innermost frame pc is a return address, one past its call.
    if (!unwind_at(depth == 0 ? pc : pc - 1, u)) return stack;
    const unsigned long long cfa = (u.from_sp ? sp : bp) + static_cast<unsigned long long>(u.cfa);
    unsigned long long ra = 0;
    if (!stack_word(e, cfa + static_cast<unsigned long long>(u.ra), ra)) return stack;
    if (u.bp_saved) {
      if (!stack_word(e, cfa + static_cast<unsigned long long>(u.bp), bp)) return stack;
      bp_moved = true;
    }
    pc = ra;
    sp = cfa;
    stack.push_back(pc);
  }
  // Where the C library left bp alone, the kernel's walk from it is the
  // rest of the stack, past the frame just found; else the walk goes on in
  // the bytes kept.
  if (!bp_moved) {
    stack.insert(stack.end(), chain.size() > 1 ? chain.begin() + 1 : chain.end(), chain.end());
    return stack;
  }
  for (int depth = 0; depth < FD_TRACE_MAX_FRAMES; ++depth) {
    unsigned long long next = 0, ra = 0;
    if (!stack_word(e, bp, next) || !stack_word(e, bp + 8, ra) || ra == 0) break;
    stack.push_back(ra);
    if (next <= bp) break;
    bp = next;
  }
  return stack;
}

FrameNamer::FrameNamer(int pid) : pid_(pid) { refresh(); }

FrameNamer::~FrameNamer() {
  if (dwfl_) g_libdw.dwfl_end(dwfl_);
}

void FrameNamer::refresh() {
  if (!dwfl_) dwfl_ = g_libdw.dwfl_begin(live_process());
  if (!dwfl_) return;
  // Modules already reported keep what they have read.
  g_libdw.dwfl_report_begin_add(dwfl_);
  g_libdw.dwfl_linux_proc_report(dwfl_, pid_);
  g_libdw.dwfl_report_end(dwfl_, nullptr, nullptr);
}

std::vector<TraceFrame> FrameNamer::name(const std::vector<unsigned long long>& stack) {
  std::vector<TraceFrame> frames;
  for (size_t i = 0; i < stack.size(); ++i) {
    // Below the innermost frame the addresses are return addresses, one
    // past the call: the call's own line is one byte before.
    const Dwarf_Addr pc = i == 0 ? stack[i] : stack[i] - 1;
    TraceFrame f;
    Dwfl_Module* module = dwfl_ ? g_libdw.dwfl_addrmodule(dwfl_, pc) : nullptr;
    if (!module) {
      f.module = "?";
      f.offset = stack[i];
      frames.push_back(f);
      continue;
    }
    Dwarf_Addr start = 0;
    const char* path = nullptr;
    g_libdw.dwfl_module_info(module, nullptr, &start, nullptr, nullptr, nullptr, &path, nullptr);
    const char* module_name = g_libdw.dwfl_module_info(module, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    f.module = base_name(path ? path : module_name);
    GElf_Off offset = 0;
    GElf_Sym sym;
    if (const char* function = g_libdw.dwfl_module_addrinfo(module, pc, &offset, &sym, nullptr, nullptr, nullptr)) {
      f.function = function;
      f.offset = i == 0 ? offset : offset + 1;
    } else {
      f.offset = stack[i] - start;
    }
    int line = 0;
    if (Dwfl_Line* l = g_libdw.dwfl_module_getsrc(module, pc))
      if (const char* file = g_libdw.dwfl_lineinfo(l, nullptr, &line, nullptr, nullptr, nullptr)) {
        f.file = base_name(file);
        f.line = line;
      }
    frames.push_back(f);
  }
  // The C library's frames at both ends are its wrappers and its start-up.
  size_t first = 0, end = frames.size();
  while (first + 1 < end && is_libc(frames[first].module)) ++first;
  while (end > first + 1 && is_libc(frames[end - 1].module)) --end;
  return std::vector<TraceFrame>(frames.begin() + static_cast<long>(first), frames.begin() + static_cast<long>(end));
}
