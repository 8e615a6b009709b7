// The window under a real window manager (openbox on a private Xvfb): what
// it asks for is read back with xprop, and the manager places it there.
// gtest before Xlib, which defines None as a macro.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "temp_dir.h"
#include "wait_until.h"
#include "x_session.h"

namespace {

using std::chrono::milliseconds;

const char kTitle[] = "quorvel - tovalune";

// A private server with openbox managing it, for the whole test program.
class ManagedServer {
 public:
  // Windows come and go under the manager (Wine makes a new one when a
  // window changes its style): the session takes a request about one that
  // is gone as a read that found nothing.
  bool start(std::string& error) {
    if (!session_.start(error)) return false;
    // openbox keeps its session and cache files under a home of its own.
    const std::vector<std::string> env = {"DISPLAY=" + session_.display_name(),
                                          "HOME=" + home_.path(), "PATH=/usr/bin:/bin"};
    wm_ = std::make_unique<RunningProcess>(
        std::vector<std::string>{resolve_program("openbox"), "--sm-disable"}, env, home_.path());
    if (wait_until([&] { return managed(); }, milliseconds(20000))) return true;
    error = "openbox did not take the screen";
    return false;
  }
  XSession& session() { return session_; }
  const std::string& name() const { return session_.display_name(); }
  Display* display() const { return session_.display(); }

  ~ManagedServer() {
    wm_.reset();
    session_.stop();
  }

 private:
  // A manager that follows the EWMH names its check window on the root.
  bool managed() {
    Display* dpy = session_.display();
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    const bool found =
        XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type,
                           &format, &n, &after, &data) == Success &&
        n == 1;
    if (data) XFree(data);
    return found;
  }

  XSession session_{"1600x900x24"};  // room for a 1280x720 window and its frame
  TempDir home_;
  std::unique_ptr<RunningProcess> wm_;
};

ManagedServer& managed_server() {
  static ManagedServer s;
  return s;
}

class ManagedEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(managed_server().start(error)) << error;
  }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ManagedEnvironment);

// The window titled kTitle anywhere below `w` (a manager reparents it into
// a frame), or 0.
Window find_titled(Display* dpy, Window w) {
  char* name = nullptr;
  if (XFetchName(dpy, w, &name) && name) {
    const bool match = std::string(name) == kTitle;
    XFree(name);
    if (match) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(dpy, w, &root, &parent, &children, &n))
    for (unsigned i = 0; i < n && !found; ++i) found = find_titled(dpy, children[i]);
  if (children) XFree(children);
  return found;
}

// The window's inside and the corner of the manager's frame around it, in
// root coordinates.
struct Placement {
  int inside_x = -1, inside_y = -1, frame_x = -1, frame_y = -1, width = 0, height = 0;
};

Placement placement(Display* dpy, Window w) {
  Placement p;
  Window child, root = DefaultRootWindow(dpy), top = w, parent = 0, *children = nullptr;
  unsigned n = 0;
  XTranslateCoordinates(dpy, w, root, 0, 0, &p.inside_x, &p.inside_y, &child);
  for (;;) {
    if (!XQueryTree(dpy, top, &root, &parent, &children, &n)) break;
    if (children) XFree(children);
    if (parent == root) break;
    top = parent;
  }
  XWindowAttributes a;
  if (XGetWindowAttributes(dpy, top, &a)) p.frame_x = a.x, p.frame_y = a.y;
  if (XGetWindowAttributes(dpy, w, &a)) p.width = a.width, p.height = a.height;
  return p;
}

std::string xprop(Window w) {
  RunningProcess p({resolve_program("xprop"), "-display", managed_server().name(), "-id",
                    std::to_string(w), "WM_NORMAL_HINTS", "WM_CLASS", "_NET_WM_STATE"},
                   {"PATH=/usr/bin:/bin"}, "/");
  return p.finish(milliseconds(10000)).out;
}

struct Hinted {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> shows;  // lines of xprop's output
  Placement at;                    // -1: not checked
};

void PrintTo(const Hinted& h, std::ostream* os) { *os << h.name; }

class WindowManager : public ::testing::TestWithParam<Hinted> {};

TEST_P(WindowManager, TakesTheWindowWhereItAsks) {
  const Hinted& h = GetParam();
  Display* dpy = managed_server().display();
  Sandbox sandbox;
  auto proc = sandbox.start(h.args, {{"DISPLAY", managed_server().name()}});
  Window w = 0;
  ASSERT_TRUE(wait_until([&] { return (w = find_titled(dpy, DefaultRootWindow(dpy))) != 0; },
                         milliseconds(30000)))
      << "no window titled " << kTitle;
  // The manager has placed it once its size and place are the final ones.
  Placement got;
  wait_until(
      [&] {
        w = find_titled(dpy, DefaultRootWindow(dpy));
        got = placement(dpy, w);
        return got.width == h.at.width && got.height == h.at.height &&
               (h.at.frame_x < 0 || got.frame_x == h.at.frame_x) &&
               (h.at.inside_x < 0 || got.inside_x == h.at.inside_x);
      },
      milliseconds(10000));
  const std::string props = xprop(w);
  for (const std::string& line : h.shows)
    EXPECT_NE(props.find(line), std::string::npos) << "no \"" << line << "\" in\n" << props;
  EXPECT_EQ(got.width, h.at.width);
  EXPECT_EQ(got.height, h.at.height);
  if (h.at.frame_x >= 0) {
    EXPECT_EQ(got.frame_x, h.at.frame_x) << "the frame's corner";
    EXPECT_EQ(got.frame_y, h.at.frame_y) << "the frame's corner";
  }
  if (h.at.inside_x >= 0) {
    EXPECT_EQ(got.inside_x, h.at.inside_x) << "the window's inside";
    EXPECT_EQ(got.inside_y, h.at.inside_y) << "the window's inside";
  }
  managed_server().session().request_close(w);  // the manager's close button
  ASSERT_TRUE(proc->wait_exit(milliseconds(10000))) << "the program still runs";
  EXPECT_EQ(proc->outcome().code, 0);
}

// The arguments after the program in the Exec line of the desktop entry the
// package installs.
std::vector<std::string> desktop_entry_args() {
  const std::string text = read_file(QUORVEL_DESKTOP_ENTRY).value_or("");
  const size_t exec = text.find("\nExec=quorvel");
  if (exec == std::string::npos) return {"(no Exec line in " QUORVEL_DESKTOP_ENTRY ")"};
  std::istringstream line(text.substr(exec + 14, text.find('\n', exec + 1) - exec - 14));
  std::vector<std::string> args;
  for (std::string word; line >> word;) args.push_back(word);
  return args;
}

// Natively the frame goes where the program asked (the hints' gravity is
// the corner's); Wine asks for its window's inside to stay where Windows
// put it, and sets the class from the program's file name itself.
std::vector<Hinted> cases() {
  if (under_runner())
    return {
        {"default", {}, {"program specified location: 20, 20"}, {20, 20, -1, -1, 760, 560}},
        {"fullscreen",
         {"--fullscreen"},
         {"_NET_WM_STATE(ATOM) = _NET_WM_STATE_FULLSCREEN"},
         {0, 0, -1, -1, 1600, 900}},
    };
  return {
      {"default",
       {},
       {"program specified location: 20, 20", "program specified size: 760 by 560",
        "WM_CLASS(STRING) = \"quorvel\", \"Quorvel\""},
       {-1, -1, 20, 20, 760, 560}},
      {"desktop_entry",
       desktop_entry_args(),
       {"program specified location: 20, 20", "program specified size: 1280 by 720"},
       {-1, -1, 20, 20, 1280, 720}},
      {"fullscreen",
       {"--fullscreen"},
       {"_NET_WM_STATE(ATOM) = _NET_WM_STATE_FULLSCREEN",
        "WM_CLASS(STRING) = \"quorvel\", \"Quorvel\""},
       {0, 0, 0, 0, 1600, 900}},
  };
}

INSTANTIATE_TEST_SUITE_P(Openbox, WindowManager, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Hinted>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
