#include <windows.h>
#include <io.h>

#include <cstdio>

#include "watch.h"

namespace {

HANDLE g_stop = nullptr;  // set by the console's Ctrl+C/close handler; made by watch_begin

BOOL WINAPI on_console_event(DWORD) {
  SetEvent(g_stop);
  return TRUE;
}

}  // namespace

void watch_begin() {
  // Manual reset keeps a stop that arrives during a report set until the next wait.
  g_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

bool watch_wait(double seconds) {
  const double ms = seconds * 1000.0;
  // Capped one below INFINITE, which would never time out.
  const DWORD wait = ms >= 4294967294.0 ? 4294967294u : static_cast<DWORD>(ms);
  return WaitForSingleObject(g_stop, wait) == WAIT_TIMEOUT;
}

void watch_end() {
  SetConsoleCtrlHandler(on_console_event, FALSE);
  CloseHandle(g_stop);
  g_stop = nullptr;
}

bool watch_on_terminal() { return _isatty(_fileno(stdout)) != 0; }

// A Windows console's width is no terminal's: the command line stays whole.
int terminal_width() { return 0; }
