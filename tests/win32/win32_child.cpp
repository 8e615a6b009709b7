// A child process for the tests of the layer: children that end with a
// chosen code, at once or when their standard input ends, and fresh
// processes that report the first atoms and font ids they are given, or
// whether they have a display at all.
#include <windows.h>

#include "pv_x11.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Blocks until the parent closes our standard input, or goes away.
void wait_for_end_of_input() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  char byte;
  DWORD got = 0;
  while (ReadFile(input, &byte, 1, &got, nullptr) && got > 0) {
  }
}

int report_fresh_numbers() {
  Display* d = XOpenDisplay(nullptr);
  const Atom first = XInternAtom(d, "WM_DELETE_WINDOW", False);
  const Atom second = XInternAtom(d, "WM_PROTOCOLS", False);
  const Atom absent = XInternAtom(d, "QUORVEL_ABSENT", True);
  // The structs die with the display, so the ids are taken as they come.
  Font ids[5];
  XFontStruct* f1 = XLoadQueryFont(d, "fixed");
  ids[0] = f1->fid;
  ids[1] = XLoadQueryFont(d, "helvetica")->fid;
  ids[2] = XLoadQueryFont(d, "fixed")->fid;
  XFreeFont(d, f1);
  ids[3] = XLoadQueryFont(d, "fixed")->fid;
  XCloseDisplay(d);
  d = XOpenDisplay(nullptr);
  ids[4] = XLoadQueryFont(d, "fixed")->fid;
  const Atom again = XInternAtom(d, "WM_DELETE_WINDOW", True);
  XCloseDisplay(d);
  std::printf("atoms %lu %lu %lu %lu fonts %lu %lu %lu %lu %lu\n", first, second, absent, again,
              ids[0], ids[1], ids[2], ids[3], ids[4]);
  return 0;
}

// Whether this process has a display to open, as its environment lets it.
int report_display() {
  Display* d = XOpenDisplay(nullptr);
  std::printf(d ? "display\n" : "no display\n");
  if (d) XCloseDisplay(d);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Binary, so lines end as written.
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc == 3 && std::strcmp(argv[1], "exit") == 0)
    ExitProcess(static_cast<UINT>(std::strtoul(argv[2], nullptr, 10)));
  if (argc == 3 && std::strcmp(argv[1], "hold") == 0) {
    wait_for_end_of_input();
    ExitProcess(static_cast<UINT>(std::strtoul(argv[2], nullptr, 10)));
  }
  if (argc == 2 && std::strcmp(argv[1], "fresh") == 0) return report_fresh_numbers();
  if (argc == 2 && std::strcmp(argv[1], "open") == 0) return report_display();
  std::fputs("usage: win32_child exit CODE | hold CODE | fresh | open\n", stderr);
  return 2;
}
