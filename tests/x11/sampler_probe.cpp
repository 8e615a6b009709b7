// A stand-in for the window mode around the background services, for the
// sampler test: sampler_probe DISPLAY [common options...]. It parses the
// options as the program does, creates its window, starts the services
// before mapping it, prints "ready WINDOW\n" and then serves events until
// the sampler ends the process or the window is closed (WM_DELETE_WINDOW),
// after which it returns 0 from main like the window does. Its log rows
// carry its own name.
#include <cstdio>
#include <string>
#include <vector>

#include "file_handles.h"
#include "options.h"
#include "pv_x11.h"
#include "sampler.h"
#include "sampler_probe.h"

int main(int argc, char** argv) {
  XInitThreads();
  if (argc < 2) {
    std::fputs("usage: sampler_probe DISPLAY [options]\n", stderr);
    return 2;
  }
  std::vector<const char*> args = {argv[0]};
  args.insert(args.end(), argv + 2, argv + argc);
  const PvApp app{"sampler_probe", "1.0", nullptr, {}, {"allocated_fds"}};
  const PvParseResult parsed = pv_options_parse(static_cast<int>(args.size()), args.data(), app, g_opts);
  std::fputs(parsed.out.c_str(), stdout);
  std::fputs(parsed.err.c_str(), stderr);
  if (parsed.outcome != PvParseResult::kGoOn) return parsed.outcome == PvParseResult::kDone ? 0 : 2;

  Display* display = XOpenDisplay(argv[1]);
  if (!display) {
    std::fprintf(stderr, "cannot open display %s\n", argv[1]);
    return 1;
  }
  pv_x11_soft_read_errors();
  const int screen = PVXDefaultScreen(display);
  Window window =
      XCreateSimpleWindow(display, PVXRootWindow(display, screen), 0, 0, kProbeWidth, kProbeHeight,
                          0, PVXBlackPixel(display, screen), kProbeBackground);
  std::string err;
  const auto handles = [] { return allocated_file_handles("/proc"); };
  if (!pv_start_common(display, window, {app.name, app.log_columns, handles}, err)) {
    std::fprintf(stderr, "error: %s\n", err.c_str());
    XCloseDisplay(display);
    return 2;
  }
  XSelectInput(display, window, ExposureMask | StructureNotifyMask);
  Atom wm_delete = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &wm_delete, 1);
  XMapWindow(display, window);
  GC gc = PVXDefaultGC(display, screen);
  XSetForeground(display, gc, kProbeRectPixel);
  XSync(display, False);
  std::printf("ready %lu\n", static_cast<unsigned long>(window));
  std::fflush(stdout);

  for (;;) {
    XEvent ev;
    XNextEvent(display, &ev);
    if (ev.type == Expose) {
      XFillRectangle(display, window, gc, kProbeRectX, kProbeRectY, kProbeRectWidth,
                     kProbeRectHeight);
      XFlush(display);
    } else if (ev.type == ClientMessage && static_cast<Atom>(ev.xclient.data.l[0]) == wm_delete) {
      pv_stop_common();
      XCloseDisplay(display);
      return 0;
    }
  }
}
