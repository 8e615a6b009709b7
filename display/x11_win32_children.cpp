// A registry of child processes, so code written for POSIX-style children
// can poll and end them by process id.
#include "x11_win32_impl.h"

using namespace x11_win32;

extern "C" {

int pv_win32_register_child(int pid, void* process_handle) {
  LayerLock lock(layer().mu);
  HANDLE& slot = layer().children[pid];
  // The registry owns what it was given: a handle it lets go of is closed.
  if (slot && slot != process_handle) CloseHandle(slot);
  slot = process_handle;
  return 0;
}

int pv_win32_child_exited(int pid, int* status_return) {
  LayerLock lock(layer().mu);
  auto it = layer().children.find(pid);
  if (it == layer().children.end()) return -1;
  DWORD code = 0;
  if (!GetExitCodeProcess(it->second, &code)) return -1;
  // A child may end with the code 259 itself, which reads as STILL_ACTIVE;
  // only the process object tells the two apart. A handle without the
  // right to wait on has only the code to go by.
  if (code == STILL_ACTIVE && WaitForSingleObject(it->second, 0) != WAIT_OBJECT_0) return 0;
  if (status_return) *status_return = static_cast<int>(code & 0xFF);
  CloseHandle(it->second);
  layer().children.erase(it);
  return pid;
}

int pv_win32_kill_child(int pid) {
  LayerLock lock(layer().mu);
  auto it = layer().children.find(pid);
  // A registered child stays registered: the next poll reports its end and
  // releases the handle.
  if (it != layer().children.end()) return TerminateProcess(it->second, 1) ? 0 : -1;
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
  if (!process) return -1;
  const BOOL ended = TerminateProcess(process, 1);
  CloseHandle(process);
  return ended ? 0 : -1;
}

}  // extern "C"
