// One run of the program's window, driven step by step: the machinery
// behind the case table (window_cases_test.cpp) and the timing runs
// (timing_test.cpp). Every wait is bounded and ends as soon as what it waits
// for has happened.
#pragma once

// gtest before Xlib (through x_session.h), which defines None as a macro.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "proc_fixture.h"
#include "program_runner.h"
#include "x_session.h"

namespace window {

using std::chrono::milliseconds;

inline const std::string kTitle = "quorvel - tovalune";

// The widgets' places in the window, and points to click them at.
inline const Rect kWhole{0, 0, 8192, 8192};  // cut to the window
inline const Rect kTopLabel{20, 17, 115, 22};
inline const Rect kEntry{145, 12, 595, 32};
inline const Rect kCheck{545, 82, 195, 34};
inline const Rect kStatus{20, 124, 720, 22};
inline const Rect kView{20, 152, 720, 360};
inline const Rect kSummary{20, 520, 720, 22};

struct Point {
  int x, y;
};
inline const Point kScanButton{100, 99}, kSelftestButton{260, 99}, kMockButton{435, 99};
inline const Point kCheckBox{556, 99}, kEntryField{440, 28}, kInView{600, 300};
inline const Point kViewStart{24, 158};  // before the first character of the report

// What a stream must receive during a step.
struct Text {
  enum Kind {
    Nothing,
    Exact,
    SameAsConsole,  // byte for byte what the console prints for `console`, which
                    // depends on nothing else: run once per list
    LikeConsole,    // a report shaped like the console's for `console` (live numbers differ)
  } kind = Nothing;
  std::string exact;
  std::vector<std::string> console;  // the console's arguments
  // When set: the report holds the row of the case's first decoy, as the
  // console prints it, with this trend text.
  std::optional<std::string> decoy_trend;
  int times = 1;  // the text this many times over
};

Text nothing();
Text exactly(std::string text);
Text same_as_console(std::vector<std::string> args);
Text like_console(std::vector<std::string> args);
Text with_decoy_row(Text t, std::string trend);
Text times(int n, Text t);

struct Area {
  const char* name;
  Rect rect;
};
inline const Area kWholeArea{"window", kWhole}, kEntryArea{"entry", kEntry},
    kCheckArea{"check box", kCheck}, kStatusArea{"status", kStatus}, kViewArea{"view", kView},
    kSummaryArea{"summary", kSummary};

// A part of the window compared with an earlier frame of the same run.
struct AreaCheck {
  Area area;
  bool changed;      // true: must differ; false: must be equal
  int against = -1;  // -1 the frame before the step, -2 the launch frame, k the frame after step k
};

// The CSV log of the window mode, read after a step.
struct LogCheck {
  std::string path;  // relative to the program's working directory
  int min_samples, max_samples;
  bool shutdown;
};

// What the user (or the window manager, or the system) does in one step.
struct Action {
  enum Kind {
    Xdotool,
    Close,
    Signal,
    Cover,
    Hide,
    Reveal,
    Resize,
    WaitForLog,
    WaitForExit,
    Wait,  // for what the step expects, doing nothing
    SetFds,  // changes the case's process table
  };
  Action() = default;
  Action(Kind k, std::string w, std::vector<std::vector<std::string>> x = {})
      : kind(k), what(std::move(w)), xdotool(std::move(x)) {}

  Kind kind = Xdotool;
  std::string what;
  std::vector<std::vector<std::string>> xdotool;  // invocations; "%W" is the window id
  int signal = 0;
  Rect rect{0, 0, 0, 0};  // Cover, Hide: the covered part; Resize: the new size
  LogCheck log{};         // WaitForLog: until it holds this many samples
  int pid = 0, fds = 0;   // SetFds: the process and its new count
};

struct Step {
  Action action;
  Text out, err;
  std::optional<int> exit;  // unset: the program still runs afterwards
  std::vector<AreaCheck> areas;
  std::optional<LogCheck> log;
  std::optional<bool> trend_cache;  // set: whether the trend cache exists afterwards
  std::optional<std::string> png;   // set: this file holds exactly the last frame
  std::vector<std::pair<std::string, std::string>> files;  // exact contents afterwards
  // Set: the report area draws the rows of these two decoys (indexes into
  // the case's decoys) alike right of the PID column.
  std::optional<std::pair<size_t, size_t>> alike_rows;

  Step& prints(Text t) { return out = std::move(t), *this; }
  Step& complains(Text t) { return err = std::move(t), *this; }
  Step& exits(int code) { return exit = code, *this; }
  // The areas differ from the frame before the step (changes), or equal it
  // (keeps), the launch frame or the frame after step k.
  Step& changes(std::initializer_list<Area> list) { return add(list, true, -1); }
  Step& keeps(std::initializer_list<Area> list) { return add(list, false, -1); }
  Step& shows_launch(std::initializer_list<Area> list) { return add(list, false, -2); }
  Step& differs_from_launch(std::initializer_list<Area> list) { return add(list, true, -2); }
  Step& shows_step(int k, std::initializer_list<Area> list) { return add(list, false, k); }
  Step& logs(LogCheck l) { return log = std::move(l), *this; }
  Step& trend_cache_exists(bool e) { return trend_cache = e, *this; }
  Step& screenshot(std::string path) { return png = std::move(path), *this; }
  Step& draws_rows_alike(size_t a, size_t b) { return alike_rows.emplace(a, b), *this; }
  // What else the frame after the step must show; failures through gtest.
  Step& shows(std::function<void(const Frame&)> check) {
    return frame_check = std::move(check), *this;
  }
  std::function<void(const Frame&)> frame_check;
  Step& leaves_file(std::string path, std::string content) {
    return files.emplace_back(std::move(path), std::move(content)), *this;
  }

 private:
  Step& add(std::initializer_list<Area> list, bool changed, int against);
};

Step click(const char* what, Point p);
Step drag(const char* what, Point from, Point to);
// One notch of the wheel at `p`, away from the user or towards.
Step wheel(const char* what, Point p, bool down);
// Presses the first button at `p`, clicks the third, releases the first.
Step press_other_button_between(const char* what, Point p);
Step key(const std::vector<std::string>& keys);
Step type(const std::string& text);
// Replaces the focused entry's text with `text` and presses Return.
Step enter(const std::string& text);
Step close_window();
Step send_signal(int signal);
Step cover(Rect part);
// Covers part of the window until the next reveal().
Step hide(Rect part);
Step reveal();
Step resize(int width, int height);
Step wait_for_log(LogCheck log);
Step wait_for_exit();
// Waits for what the step expects without doing anything.
Step wait_for(const char* what);
// The case's process `pid` holds `fds` descriptors from now on.
Step set_fds(int pid, int fds);

struct Launch {
  bool window = true;  // false: the program ends before any window is mapped
  Geometry geometry{20, 20, 760, 560, 1};
  uint32_t background = 0xFFFFFF;
  uint32_t text = 0x141414;   // the labels' text colour
  bool like_default = false;  // the widgets sit where a default window has them
  bool panel = false;  // with like_default: the leak panel shows right of them
  Text out = same_as_console({"--logic", "mock"});
  Text err;
  std::optional<int> exit;  // with window = false
};

// A colour theme of the catalogue: its window background and label text.
struct Theme {
  const char* id;
  uint32_t bg, fg;
};
inline constexpr Theme kThemes[] = {
    {"github-dark", 0x0d1117, 0xe6edf3},
    {"one-dark", 0x282c34, 0xabb2bf},
    {"dracula", 0x282a36, 0xf8f8f2},
    {"monokai", 0x272822, 0xf8f8f2},
    {"tokyo-night", 0x1a1b26, 0xc0caf5},
    {"catppuccin-mocha", 0x1e1e2e, 0xcdd6f4},
    {"nord", 0x2e3440, 0xeceff4},
    {"solarized-dark", 0x002b36, 0x93a1a1},
    {"gruvbox-dark", 0x282828, 0xebdbb2},
    {"github-light", 0xffffff, 0x1f2328},
    {"catppuccin-latte", 0xeff1f5, 0x4c4f69},
    {"solarized-light", 0xfdf6e3, 0x586e75},
};

const Theme& theme(const std::string& id);  // throws std::invalid_argument for an unknown id
// The launch of a window in theme `id`.
Launch themed(const std::string& id);

struct Case {
  Case(std::string n, std::vector<std::string> a, std::vector<EnvVar> e, Launch l,
       std::vector<Step> s)
      : name(std::move(n)),
        args(std::move(a)),
        env(std::move(e)),
        launch(std::move(l)),
        steps(std::move(s)) {}
  Case& with_decoy(FixtureProc d) { return decoys.push_back(std::move(d)), *this; }
  Case& with_file(std::string path, std::string content) {
    return files.emplace_back(std::move(path), std::move(content)), *this;
  }
  Case& not_through_wine(const char* reason) { return not_under_wine = reason, *this; }
  // Through Wine the window has this size instead.
  Case& through_wine_sized(int width, int height) {
    return wine_size = std::make_pair(width, height), *this;
  }

  std::string name;
  std::vector<std::string> args;
  std::vector<EnvVar> env;
  Launch launch;
  std::vector<Step> steps;
  std::vector<FixtureProc> decoys;  // in the case's process table beside the idle processes
  std::vector<std::pair<std::string, std::string>> files;  // made in the working directory first
  const char* not_under_wine = nullptr;  // set: why the case cannot run through Wine
  std::optional<std::pair<int, int>> wine_size;
};

// The rows of the window's CSV log after its header.
struct LogRows {
  std::string header;
  int samples = 0, shutdowns = 0;
  bool shutdown_last = false;
  std::vector<std::string> malformed;  // neither a sample nor the shutdown row
};
LogRows read_log(const std::string& path);

// The private server, for the whole test program.
XSession& session();

// Runs one case; failures are reported through GoogleTest.
class Run {
 public:
  explicit Run(const Case& c);
  ~Run();  // takes away a cover a failed case left
  void run_all();  // launch and every step, stopping at the first fatal failure

  const Frame& launch_frame() const { return launch_frame_; }
  const std::vector<Frame>& step_frames() const { return step_frames_; }  // one a step

 private:
  void launch();
  void step(size_t index);
  std::string resolve(const Text& t) const;  // the expected text (exact kinds) or the console's
  std::string resolve_once(const Text& t) const;
  void check_text(const char* stream, const Text& t, const std::string& expected,
                  const std::string& got) const;
  bool complete(const Text& t, const std::string& expected, const std::string& got) const;
  const Frame& reference(int against) const;
  bool areas_hold(const Step& s, const Frame& f) const;
  Frame settle(const std::function<bool(const Frame&)>& ready);
  void perform(const Action& a);
  void check_geometry();
  void check_launch_frame();
  void check_after(const Step& s, const std::string& out);
  void check_alike_rows(size_t a, size_t b, const std::string& out);

  const Case& case_;
  Sandbox sandbox_;
  ProcFixture table_;  // what the case's scans and the console's see
  std::unique_ptr<RunningProcess> proc_;
  Window window_ = 0;
  Window cover_ = 0;  // between hide and reveal
  Geometry geometry_;
  Frame launch_frame_, last_frame_;
  std::vector<Frame> step_frames_;
};

// Names the case in GoogleTest's messages.
void PrintTo(const Case& c, std::ostream* os);
// `name` as a GoogleTest parameter name: every character but letters and
// digits becomes "_".
std::string test_name(std::string name);

// Sandbox starts the program that QUORVEL_BIN names, through QUORVEL_RUNNER
// when that is set; while this lives, both name the native build instead.
class NativeProgram {
 public:
  explicit NativeProgram(const char* native);
  ~NativeProgram();
  NativeProgram(const NativeProgram&) = delete;
  NativeProgram& operator=(const NativeProgram&) = delete;

 private:
  std::optional<std::string> bin_, runner_;
};

// The launch frame and the frame after each step of one run of `c`.
std::vector<Frame> frames_of(const Case& c);

// The launch frame of a window started without options, made once.
const Frame& default_launch_frame();

}  // namespace window
