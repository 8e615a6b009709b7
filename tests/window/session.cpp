/*
 * Drives the program's window through a scripted case and checks what it draws, prints and writes.
 * The builder functions turn user actions into Step values, and Run::run_all() then launches the
 * program in a sandbox with a prepared process table and performs the steps in order. After each
 * action settle() grabs frames while collecting output, until the expected text has arrived and
 * the picture stands still; the checks then compare streams, pixels, log and files. Each frame is
 * kept, because later steps can be compared with earlier ones. The cases share one X session, so a
 * case starts only once the previous window is gone.
 */
#include "session.h"

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <regex>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "png_decode.h"
#include "report_text.h"
#include "temp_dir.h"
#include "wait_until.h"

namespace window {
namespace {

using Clock = std::chrono::steady_clock;

// Generous bounds; every wait ends as soon as its condition holds.
constexpr milliseconds kStartLimit(30000);  // the window is up (Wine's first start is slow)
constexpr milliseconds kStepLimit(10000);   // a step's effects are all there
constexpr milliseconds kExitLimit(10000);   // the program has ended
// A frame that stays the same this long is complete: a redraw reaches the
// server in a few batches within a millisecond or two.
constexpr milliseconds kSettled(100);

// Idle processes in every case's process table, so a scan always sees at
// least thirty processes: "top 10" or "top 30" means that many rows in the
// window and in the console alike, and 30 rows are more than the report
// area shows at once.
constexpr int kIdleProcesses = 30;

// The decoys come first, then the idle processes with PIDs 3000 to 3029 and 3 to 6 descriptors
// each: i = 5 gives PID 3005 with 3 + 5 % 4 = 4. A decoy's PID should stay out of that range.
std::vector<FixtureProc> table_rows(const std::vector<FixtureProc>& decoys) {
  std::vector<FixtureProc> rows = decoys;
  for (int i = 0; i < kIdleProcesses; ++i) rows.push_back({3000 + i, "win-idle", 3 + i % 4});
  return rows;
}

// Starts the X session before the first test and stops it after the last. A fatal failure in
// SetUp() keeps GoogleTest from running any test, so no case meets a session that did not start.
class WindowEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session().start(error)) << error;
  }
  void TearDown() override { session().stop(); }
};

// Registration happens during static initialisation, before RUN_ALL_TESTS() can look for
// environments. GoogleTest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

// Gives colours in a readable form for failure messages: 0x141414 becomes "#141414". The buffer
// also holds a value that uses all eight digits.
std::string hex(uint32_t pixel) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%06x", pixel);
  return buf;
}

// What a report looks like whatever the live process table holds: each row
// as "row" or "row with trend", the self-test line by its kind, every other
// line (the header, messages) verbatim. Well-formed warning lines are left
// out: whether a process near its limit (another test's, say) is among the
// rows differs from one scan to the next.
std::vector<std::string> shape(const std::string& text) {
  // The name is matched lazily and may hold spaces. Two spaces must follow the second number, and
  // whatever comes after them is the trend: "3001 win-idle 4 1024  " is a "row", and the same line
  // ending in "+2" is a "row with trend".
  static const std::regex row(R"(\d+ +.*? +\d+ +\d+  (.*))");
  static const std::regex warning(R"( {7}\^ WARNING: .* at \d+% of FD limit)");
  static const std::regex selftest(R"(selftest: ok \(\d+ processes scanned, top \d+ FDs\))");
  std::vector<std::string> kinds;
  std::smatch m;
  for (const std::string& line : split_lines(text)) {
    if (std::regex_match(line, warning)) continue;
    if (std::regex_match(line, selftest))
      kinds.push_back("selftest line");
    else if (std::regex_match(line, m, row))
      kinds.push_back(m[1].length() ? "row with trend" : "row");
    else
      kinds.push_back(line);
  }
  return kinds;
}

// One entry a line lets GoogleTest show a line-by-line difference. An empty list gives an empty
// string, which the check for malformed log rows relies on.
std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& e : v) s += "  " + e + "\n";
  return s;
}

// The console's own protection: a control byte of a command name is
// printed as "?", and so is every byte from 0x80 in these cases' names,
// which hold no UTF-8 character, only broken sequences.
std::string console_comm(const std::string& comm) {
  // The cut to 15 bytes comes first, as the kernel keeps no more of a command name. It may split a
  // multi-byte sequence, whose remaining bytes then turn into "?" one by one.
  std::string s = comm.substr(0, 15);
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
  return s;
}

// Lists the control bytes of a text as two hex digits each, newline excepted. For an escape byte
// hex() gives "#00001b", and substr(5) leaves "1b".
std::string control_bytes(const std::string& text) {
  std::string found;
  for (unsigned char c : text)
    if ((c < 0x20 && c != '\n') || c == 0x7F) found += hex(c).substr(5) + " ";
  return found;
}


// Text lines of the report area as bands of pixel rows that hold anything
// but the area's background (its most common colour). A row is taller than
// the font's glyphs, so the bands of two lines never touch.
std::vector<std::pair<int, int>> text_bands(const Frame& f) {
  // Six pixels are cut from each side so that the area's edge does not count as ink. clip() keeps
  // the loops inside the frame when the window is smaller than usual.
  const Rect r = f.clip({kView.x + 6, kView.y + 6, kView.width - 12, kView.height - 12});
  std::map<uint32_t, long> counts;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) ++counts[f.at(x, y)];
  // The map is ordered by pixel value and the comparison is strict, so of two equally common
  // colours the lower value wins.
  uint32_t background = 0;
  long most = -1;
  for (const auto& [pixel, n] : counts)
    if (n > most) background = pixel, most = n;
  std::vector<std::pair<int, int>> bands;
  bool in_band = false;
  for (int y = r.y; y < r.y + r.height; ++y) {
    bool ink = false;
    for (int x = r.x; x < r.x + r.width && !ink; ++x) ink = f.at(x, y) != background;
    // A band is half open: ink on pixel rows 160 to 168 gives {160, 169}. It starts at the first
    // row with ink after a blank one and grows with each further inked row.
    if (ink && !in_band) bands.emplace_back(y, y + 1);
    if (ink) bands.back().second = y + 1;
    in_band = ink;
  }
  return bands;
}

// The console's run with `args` over the process table at `root`, in a
// sandbox of its own: a fresh home, so no trend cache from an earlier run.
Outcome console_run(const std::vector<std::string>& args, const std::string& root) {
  return Sandbox().run(args, {{"QUORVEL_PROC_ROOT", root}});
}

// Added to failure messages, so that a program that died early shows its status and error output
// beside the check that noticed it.
std::string outcome_text(const RunningProcess& p) {
  const Outcome& o = p.outcome();
  return "ended: " + std::string(p.ended() ? "yes, status " + std::to_string(o.code) : "no") +
         "\nstderr:\n" + o.err;
}

}  // namespace

// Constructed at the first call, so it exists whichever caller comes first. Construction alone is
// not enough: the environment's SetUp() must have started it before a case uses it.
XSession& session() {
  static XSession s;
  return s;
}

const Theme& theme(const std::string& id) {
  for (const Theme& t : kThemes)
    if (id == t.id) return t;
  throw std::invalid_argument(id);
}

// Only the two colours change. like_default stays false, because a themed window's pixels cannot
// equal those of the default one.
Launch themed(const std::string& id) {
  Launch l;
  l.background = theme(id).bg;
  l.text = theme(id).fg;
  return l;
}

Text nothing() { return {}; }
Text exactly(std::string text) { return {Text::Exact, std::move(text), {}, std::nullopt}; }
Text same_as_console(std::vector<std::string> args) {
  return {Text::SameAsConsole, "", std::move(args), std::nullopt};
}
Text like_console(std::vector<std::string> args) {
  return {Text::LikeConsole, "", std::move(args), std::nullopt};
}
Text with_decoy_row(Text t, std::string trend) {
  t.decoy_trend = std::move(trend);
  return t;
}
Text times(int n, Text t) {
  t.times = n;
  return t;
}

namespace {

Step with_action(Action a) {
  Step s;
  s.action = std::move(a);
  return s;
}

// The first part of an xdotool command line; the callers append button commands to it, so pointer
// move and click run in one invocation. The point is relative to the window, and perform()
// replaces "%W" with the window's id.
std::vector<std::string> move_to(Point p) {
  return {"mousemove", "--window", "%W", std::to_string(p.x), std::to_string(p.y)};
}

}  // namespace

LogRows read_log(const std::string& path) {
  static const std::regex row(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ,quorvel,(sample,\d+|shutdown,))");
  LogRows r;
  std::optional<std::string> text = read_file(path);
  // A log that does not exist yet reads as zero samples, which lets the wait for samples begin
  // before the program has created the file.
  if (!text) return r;
  std::vector<std::string> lines = split_lines(*text);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 0) {
      r.header = lines[0];
      continue;
    }
    if (!std::regex_match(lines[i], row)) r.malformed.push_back(lines[i]);
    // A malformed line is listed and also counted, as a shutdown if it holds ",shutdown," and as a
    // sample otherwise. The counts alone therefore do not show that the log is well formed.
    bool shutdown = lines[i].find(",shutdown,") != std::string::npos;
    r.samples += !shutdown;
    r.shutdowns += shutdown;
    // Overwritten for each row, so after the loop it describes the last one.
    r.shutdown_last = shutdown;
  }
  return r;
}

Step click(const char* what, Point p) {
  std::vector<std::string> args = move_to(p);
  args.insert(args.end(), {"click", "1"});
  return with_action({Action::Xdotool, std::string("click ") + what, {args}});
}

Step wheel(const char* what, Point p, bool down) {
  std::vector<std::string> args = move_to(p);
  // X reports wheel notches as button clicks: 4 is up, 5 is down.
  args.insert(args.end(), {"click", down ? "5" : "4"});
  return with_action({Action::Xdotool, std::string("turn the wheel over ") + what, {args}});
}

Step drag(const char* what, Point from, Point to) {
  std::vector<std::string> args = move_to(from), there = move_to(to);
  args.insert(args.end(), {"mousedown", "1"});
  args.insert(args.end(), there.begin(), there.end());
  args.insert(args.end(), {"mouseup", "1"});
  return with_action({Action::Xdotool, std::string("drag ") + what, {args}});
}

Step press_other_button_between(const char* what, Point p) {
  std::vector<std::string> args = move_to(p);
  args.insert(args.end(), {"mousedown", "1", "click", "3", "mouseup", "1"});
  return with_action(
      {Action::Xdotool, std::string("press, click the third button on, release ") + what, {args}});
}

Step key(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"key"};
  args.insert(args.end(), keys.begin(), keys.end());
  std::string what = "press";
  for (const std::string& k : keys) what += " " + k;
  return with_action({Action::Xdotool, what, {args}});
}

// The "--" ends xdotool's options, so a text that starts with a dash is typed and not parsed.
Step type(const std::string& text) {
  return with_action(
      {Action::Xdotool, "type '" + text + "'", {{"type", "--delay", "1", "--", text}}});
}

Step enter(const std::string& text) {
  std::vector<std::string> erase = {"key", "End"};
  // Sixteen backspaces from the end of the line clear an entry of up to 16 characters; a longer
  // text would keep its beginning. The empty text skips the typing, so the entry is only cleared
  // and confirmed.
  erase.insert(erase.end(), 16, "BackSpace");
  Action a{Action::Xdotool, "enter '" + text + "'", {erase}};
  if (!text.empty()) a.xdotool.push_back({"type", "--delay", "1", "--", text});
  a.xdotool.push_back({"key", "Return"});
  return with_action(a);
}

Step close_window() { return with_action({Action::Close, "close the window"}); }

Step send_signal(int signal) {
  Action a{Action::Signal, std::string("send ") + strsignal(signal)};
  a.signal = signal;
  return with_action(a);
}

Step cover(Rect part) {
  Action a{Action::Cover, "cover part of the window and uncover it"};
  a.rect = part;
  return with_action(a);
}

Step hide(Rect part) {
  Action a{Action::Hide, "cover part of the window"};
  a.rect = part;
  return with_action(a);
}

Step reveal() { return with_action({Action::Reveal, "uncover the window"}); }

Step resize(int width, int height) {
  Action a{Action::Resize, "resize to " + std::to_string(width) + "x" + std::to_string(height)};
  a.rect = {0, 0, width, height};
  return with_action(a);
}

Step wait_for_log(LogCheck log) {
  Action a{Action::WaitForLog, "wait for " + std::to_string(log.min_samples) + " samples"};
  a.log = log;
  // The bounds serve twice: the action waits until min_samples is reached, and logs() has
  // check_after() test the whole log, including max_samples and the shutdown row.
  return with_action(a).logs(log);
}

// The action itself does nothing; the waiting comes from an exits() added to the step. Without it,
// step() expects a running program and fails once it has ended.
Step wait_for_exit() { return with_action({Action::WaitForExit, "wait for the end"}); }

Step wait_for(const char* what) {
  return with_action({Action::Wait, std::string("wait for ") + what});
}

Step set_fds(int pid, int fds) {
  Action a{Action::SetFds, std::to_string(pid) + " holds " + std::to_string(fds) + " descriptors"};
  a.pid = pid;
  a.fds = fds;
  return with_action(a);
}

Step& Step::add(std::initializer_list<Area> list, bool changed, int against) {
  for (const Area& a : list) areas.push_back({a, changed, against});
  return *this;
}

// The case is held by reference and must outlive the run. Its files are written here, before
// launch(), so the program finds them when it starts.
Run::Run(const Case& c) : case_(c), table_(table_rows(c.decoys)) {
  for (const auto& [path, content] : c.files) write_file(sandbox_.cwd() + "/" + path, content);
}

Run::~Run() {
  // The session outlives this run, so a cover left behind would lie over the windows of later
  // cases.
  if (cover_) session().remove_cover(cover_);
}

std::string Run::resolve(const Text& t) const {
  std::string once = resolve_once(t), all;
  for (int i = 0; i < t.times; ++i) all += once;
  return all;
}

std::string Run::resolve_once(const Text& t) const {
  switch (t.kind) {
    case Text::Nothing: return "";
    case Text::Exact: return t.exact;
    case Text::SameAsConsole: {
      // Each of these runs is a whole start of the program (through Wine a
      // slow one), and many cases expect the same text.
      // Cases with the same decoys have tables alike.
      std::vector<std::string> key = t.console;
      // The decoys belong to the key because the same arguments print a different report over a
      // different process table.
      for (const FixtureProc& d : case_.decoys) key.push_back(std::to_string(d.pid) + d.comm);
      static std::map<std::vector<std::string>, std::string> known;
      auto it = known.find(key);
      if (it != known.end()) return it->second;
      const Outcome o = console_run(t.console, table_.root());
      // A run that did not end by itself is not kept for the next case.
      if (!o.timed_out && o.code >= 0) known.emplace(key, o.out);
      return o.out;
    }
    // Run anew each time and not remembered, so the report reflects descriptor counts changed by
    // earlier steps.
    case Text::LikeConsole: return console_run(t.console, table_.root()).out;
  }
  return "";
}

// Tells settle() when to stop waiting for output, not whether the output is right. Only the amount
// counts: wrong text of the expected length ends the wait at once, and check_text() then reports
// the difference without the step running into its time limit.
bool Run::complete(const Text& t, const std::string& expected, const std::string& got) const {
  switch (t.kind) {
    case Text::Nothing: return true;
    case Text::Exact:
    case Text::SameAsConsole: return got.size() >= expected.size();
    case Text::LikeConsole: return shape(got).size() >= shape(expected).size();
  }
  return true;
}

void Run::check_text(const char* stream, const Text& t, const std::string& expected,
                     const std::string& got) const {
  SCOPED_TRACE(std::string("standard ") + stream);
  if (t.kind == Text::LikeConsole) {
    EXPECT_EQ(joined(shape(got)), joined(shape(expected))) << "the window printed:\n"
                                                           << got << "the console printed:\n"
                                                           << expected;
  } else {
    EXPECT_EQ(got, expected);
  }
  // Checked in addition to the comparison above, since shape() drops the numbers and names. The
  // case needs at least one decoy; at(0) throws otherwise.
  if (t.decoy_trend) {
    const FixtureProc& d = case_.decoys.at(0);
    const std::string row =
        row_line(d.pid, console_comm(d.comm), d.fds, d.soft_limit, *t.decoy_trend);
    std::vector<std::string> lines = split_lines(got);
    EXPECT_NE(std::find(lines.begin(), lines.end(), row), lines.end())
        << "no line\n  " << row << "\nin\n"
        << got;
  }
  // Only standard output gets this check, and it is chosen by the stream's name, so callers must
  // pass exactly "output".
  if (std::strcmp(stream, "output") == 0) {
    EXPECT_EQ(control_bytes(got), "") << "control bytes reach the terminal";
  }
}

// During step i, step_frames_ holds the frames of steps 0 to i - 1, counted from zero, and
// last_frame_ is the one before the step. The value -1, or an index not reached yet, gives that
// last frame.
const Frame& Run::reference(int against) const {
  if (against == -2) return launch_frame_;
  if (against >= 0 && static_cast<size_t>(against) < step_frames_.size())
    return step_frames_[against];
  return last_frame_;
}

bool Run::areas_hold(const Step& s, const Frame& f) const {
  for (const AreaCheck& a : s.areas)
    if ((differing_pixels(f, reference(a.against), a.area.rect) != 0) != a.changed) return false;
  return true;
}

// Grabs frames, collecting the program's output meanwhile, until one
// satisfies `ready` and stays unchanged for kSettled; the last frame grabbed.
Frame Run::settle(const std::function<bool(const Frame&)>& ready) {
  Frame candidate, last;
  Clock::time_point since{};
  proc_->collect_until(
      [&] {
        last = session().grab(window_);
        if (last.empty() || !ready(last)) {
          // Forgetting the candidate makes the quiet period start again if the frame stops being
          // ready. Likewise a frame that changes after 40 ms restarts the 100 ms, so it settles
          // after 140 ms at the earliest.
          candidate = Frame{};
          return false;
        }
        if (!same_frame(last, candidate)) {
          candidate = last;
          since = Clock::now();
          return false;
        }
        return Clock::now() - since >= kSettled;
      },
      kStepLimit);
  // After a timeout this may be a frame that was not ready, or an empty one. Callers repeat their
  // checks on it, so the failure names the expectation that was missed.
  return last;
}

void Run::launch() {
  const Launch& l = case_.launch;
  // A window left by an earlier case would be taken for this one's.
  ASSERT_TRUE(wait_until([] { return session().find_window(kTitle) == 0; }, kExitLimit))
      << "a window of an earlier case is still there";
  // The reference is made by a run of its own, so before this one starts.
  if (l.like_default) {
    ASSERT_FALSE(default_launch_frame().empty()) << "no reference frame";
  }
  // Called for its side effect: it forgets windows mapped so far, such as the reference run's, so
  // that the later check sees only this program's. It must stay after default_launch_frame().
  session().windows_mapped_since_last_call();
  const std::string want_out = resolve(l.out), want_err = resolve(l.err);
  std::vector<EnvVar> env = case_.env;
  env.push_back({"DISPLAY", session().display_name()});
  env.push_back({"QUORVEL_PROC_ROOT", table_.root()});
  proc_ = sandbox_.start(case_.args, env);

  if (!l.window) {
    ASSERT_TRUE(proc_->wait_exit(kExitLimit)) << "the program still runs";
    EXPECT_EQ(proc_->outcome().code, l.exit.value_or(0));
    check_text("output", l.out, want_out, proc_->outcome().out);
    check_text("error", l.err, want_err, proc_->outcome().err);
    EXPECT_FALSE(session().windows_mapped_since_last_call()) << "a window was shown";
    return;
  }
  // The condition also stores the id; window_ stays 0 if no window appears in time.
  proc_->collect_until([&] { return (window_ = session().find_window(kTitle)) != 0; }, kStartLimit);
  ASSERT_NE(window_, 0u) << "no window titled \"" << kTitle << "\"\n" << outcome_text(*proc_);
  // A window manager gives a new window the keyboard focus.
  session().focus(window_);
  // From here geometry_ is the expected geometry, not a measured one. A resize step updates it,
  // and settle() waits until frames have its size.
  geometry_ = l.geometry;
  if (under_runner() && case_.wine_size)
    std::tie(geometry_.width, geometry_.height) = *case_.wine_size;
  launch_frame_ = settle([&](const Frame& f) {
    return f.width == geometry_.width && f.height == geometry_.height &&
           complete(l.out, want_out, proc_->outcome().out) &&
           complete(l.err, want_err, proc_->outcome().err);
  });
  last_frame_ = launch_frame_;
  ASSERT_FALSE(launch_frame_.empty()) << "the window's pixels cannot be read\n"
                                      << outcome_text(*proc_);
  check_geometry();
  if (!under_runner()) {
    int x = 0, y = 0;
    EXPECT_TRUE(session().inside_origin(window_, x, y));
    // The inside of the window begins after its border: with the default geometry at 20 and a
    // border of 1, the origin is at 21.
    EXPECT_EQ(x, geometry_.x + geometry_.border);
    EXPECT_EQ(y, geometry_.y + geometry_.border);
  }
  check_launch_frame();
  check_text("output", l.out, want_out, proc_->outcome().out);
  check_text("error", l.err, want_err, proc_->outcome().err);
  EXPECT_FALSE(proc_->ended()) << outcome_text(*proc_);
}

// A Win32 window has no border and Wine places its client area inside the
// frame it draws (24, 43 for the default window), so through Wine only the
// size is the program's to keep.
void Run::check_geometry() {
  const Geometry g = session().geometry(window_);
  if (under_runner()) {
    EXPECT_EQ(g.width, geometry_.width) << "width of the window, " << g;
    EXPECT_EQ(g.height, geometry_.height) << "height of the window, " << g;
    return;
  }
  EXPECT_EQ(g, geometry_) << "position, size or border of the window";
}

void Run::check_launch_frame() {
  const Launch& l = case_.launch;
  const Frame& f = launch_frame_;
  // The left margin holds no widget at any window size.
  for (Point p : {Point{5, 5}, Point{10, f.height / 2}, Point{5, f.height - 5}})
    EXPECT_EQ(hex(f.at(p.x, p.y)), hex(l.background)) << "background at " << p.x << "," << p.y;
  // The label draws its text on the window's background and nothing else.
  long text = 0, other = 0;
  // Each pixel in the label must be exactly the text or the background colour, so a glyph with
  // smoothed edges would fail through its blended pixels.
  Rect r = f.clip(kTopLabel);
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) {
      uint32_t p = f.at(x, y);
      text += p == l.text;
      other += p != l.text && p != l.background;
    }
  EXPECT_GT(text, 0) << "no pixel of the text colour " << hex(l.text) << " in the label \"Top N:\"";
  EXPECT_EQ(other, 0) << "pixels other than text and background in the label \"Top N:\"";
  if (l.like_default) {
    const Frame& d = default_launch_frame();
    // Windows of different sizes are compared where they overlap. Against a default of 760x560, a
    // window of 900x560 is compared over 760 columns, and the other 140 must be plain background
    // unless the panel is expected there.
    const Rect common{0, 0, std::min(d.width, f.width), std::min(d.height, f.height)};
    EXPECT_EQ(differing_pixels(f, d, common), 0) << "the widgets differ from a default window's";
    long off = 0;
    // The panel's columns are its own.
    const int right = l.panel ? std::min(f.width, d.width) : f.width;
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < right; ++x)
        off += (x >= d.width || y >= d.height) && f.at(x, y) != l.background;
    EXPECT_EQ(off, 0) << "pixels beyond the default window's size that are not background";
  }
}

void Run::perform(const Action& a) {
  switch (a.kind) {
    case Action::Xdotool:
      // The arguments are copied because "%W" is replaced in them, while the case stays unchanged
      // and can be run again with another window id.
      for (std::vector<std::string> args : a.xdotool) {
        for (std::string& arg : args)
          if (arg == "%W") arg = std::to_string(window_);
        std::string error;
        ASSERT_TRUE(session().xdotool(args, error)) << error;
      }
      break;
    case Action::Close: session().request_close(window_); break;
    case Action::Signal: kill(proc_->pid(), a.signal); break;
    case Action::Cover: ASSERT_TRUE(session().cover_and_uncover(window_, a.rect)); break;
    case Action::Hide:
      cover_ = session().put_cover(window_, a.rect);
      ASSERT_NE(cover_, 0u) << "the cover never showed";
      break;
    case Action::Reveal:
      // A reveal needs an earlier hide in the same case. Clearing cover_ afterwards keeps the
      // destructor from removing the cover a second time.
      ASSERT_NE(cover_, 0u) << "nothing to uncover";
      session().remove_cover(cover_);
      cover_ = 0;
      break;
    case Action::Resize:
      session().resize(window_, a.rect.width, a.rect.height);
      geometry_.width = a.rect.width;
      geometry_.height = a.rect.height;
      break;
    case Action::WaitForLog: {
      const std::string path = sandbox_.cwd() + "/" + a.log.path;
      // Output is collected while the log is polled, so the program cannot block on a full pipe
      // during the wait.
      ASSERT_TRUE(proc_->collect_until([&] { return read_log(path).samples >= a.log.min_samples; },
                                       kStepLimit))
          << "fewer than " << a.log.min_samples << " samples in " << a.log.path;
      break;
    }
    case Action::WaitForExit:
    case Action::Wait: break;
    case Action::SetFds: table_.set_fds(a.pid, a.fds); break;
  }
}

void Run::step(size_t index) {
  const Step& s = case_.steps[index];
  SCOPED_TRACE("step " + std::to_string(index + 1) + ": " + s.action.what);
  // The streams accumulate over the whole run; these marks let the step judge only what was added
  // since it began.
  const size_t out_mark = proc_->outcome().out.size(), err_mark = proc_->outcome().err.size();
  // Resolved before the action, so a console run sees the process table as earlier steps left it.
  // A set_fds() therefore shows in the expected text from the next step on.
  const std::string want_out = resolve(s.out), want_err = resolve(s.err);
  auto gained_out = [&] { return proc_->outcome().out.substr(out_mark); };
  auto gained_err = [&] { return proc_->outcome().err.substr(err_mark); };
  perform(s.action);
  // A failed ASSERT in perform() returns only from perform(), so the step has to stop here itself.
  if (::testing::Test::HasFatalFailure()) return;

  // A program that has ended has no window to grab, so the previous frame stands for this step.
  // This keeps one entry per step, on which the numbering of shows_step() depends. Area checks are
  // not made for such a step.
  Frame now = last_frame_;
  if (s.exit) {
    ASSERT_TRUE(proc_->wait_exit(kExitLimit)) << "the program still runs";
    EXPECT_EQ(proc_->outcome().code, *s.exit) << outcome_text(*proc_);
  } else {
    now = settle([&](const Frame& f) {
      return f.width == geometry_.width && f.height == geometry_.height &&
             complete(s.out, want_out, gained_out()) && complete(s.err, want_err, gained_err()) &&
             areas_hold(s, f);
    });
    ASSERT_FALSE(proc_->ended()) << "the program ended\n" << outcome_text(*proc_);
    ASSERT_FALSE(now.empty()) << "the window's pixels cannot be read";
    // The same conditions as in areas_hold(), repeated because settle() may have timed out; here
    // each area that fails is named with its count of differing pixels.
    for (const AreaCheck& a : s.areas) {
      long d = differing_pixels(now, reference(a.against), a.area.rect);
      const std::string against = a.against == -2  ? "at launch"
                                  : a.against >= 0 ? "after step " + std::to_string(a.against + 1)
                                                   : "before the step";
      if (a.changed) {
        EXPECT_GT(d, 0) << "the " << a.area.name << " shows what it showed " << against;
      } else {
        EXPECT_EQ(d, 0) << "pixels of the " << a.area.name << " that differ from " << against;
      }
    }
    check_geometry();
  }
  // Stored only after the area checks, because "before the step" means last_frame_: set earlier,
  // the new frame would be compared with itself. check_after() in turn needs it to be already set.
  step_frames_.push_back(now);
  last_frame_ = now;
  check_text("output", s.out, want_out, gained_out());
  check_text("error", s.err, want_err, gained_err());
  check_after(s, gained_out());
}

void Run::check_after(const Step& s, const std::string& out) {
  if (s.alike_rows) check_alike_rows(s.alike_rows->first, s.alike_rows->second, out);
  if (s.frame_check) s.frame_check(last_frame_);
  if (s.log) {
    SCOPED_TRACE("log " + s.log->path);
    LogRows r = read_log(sandbox_.cwd() + "/" + s.log->path);
    EXPECT_EQ(r.header, "timestamp,app,event,allocated_fds");
    EXPECT_EQ(joined(r.malformed), "") << "rows that are neither a sample nor the shutdown row";
    EXPECT_GE(r.samples, s.log->min_samples);
    EXPECT_LE(r.samples, s.log->max_samples);
    EXPECT_EQ(r.shutdowns, s.log->shutdown ? 1 : 0) << "shutdown rows";
    if (s.log->shutdown) {
      EXPECT_TRUE(r.shutdown_last) << "the shutdown row is not the last";
    }
  }
  if (s.trend_cache) {
    struct stat st;
    const std::string cache = sandbox_.trend_cache();
    EXPECT_EQ(stat(cache.c_str(), &st) == 0, *s.trend_cache) << "existence of the trend cache";
  }
  if (s.png) {
    DecodedPng d = decode_png(sandbox_.cwd() + "/" + *s.png);
    // The decoding and both sizes are asserted first, since the loop below indexes the decoded
    // bytes by the window's pixel count.
    ASSERT_TRUE(d.ok) << d.error;
    ASSERT_EQ(d.width, last_frame_.width);
    ASSERT_EQ(d.height, last_frame_.height);
    long wrong = 0;
    for (size_t i = 0; i < last_frame_.pixels.size(); ++i) {
      const unsigned char* p = &d.rgb[3 * i];
      // Packs three bytes into the frame's pixel form: 0x28, 0x2c, 0x34 become 0x282c34.
      wrong += static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]) != last_frame_.pixels[i];
    }
    EXPECT_EQ(wrong, 0) << "pixels of the screenshot that differ from the window's";
  }
  for (const auto& [path, content] : s.files)
    EXPECT_EQ(read_file(sandbox_.cwd() + "/" + path).value_or("(no file)"), content) << path;
}

void Run::check_alike_rows(size_t a, size_t b, const std::string& out) {
  // Each row's line in the report, which the area shows from its top.
  std::vector<std::string> lines = split_lines(out);
  auto line_of = [&](size_t decoy) {
    // The trailing space keeps PID 300 from matching a line that starts with 3000.
    const std::string pid = std::to_string(case_.decoys.at(decoy).pid) + " ";
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].compare(0, pid.size(), pid) == 0) return static_cast<long>(i);
    return -1L;
  };
  const long la = line_of(a), lb = line_of(b);
  ASSERT_GE(la, 0) << "no row of decoy " << a << " in the report";
  ASSERT_GE(lb, 0) << "no row of decoy " << b << " in the report";
  // Line i of the report is taken to be band i. That holds only if this step printed the report
  // and the area shows it from the top, and if the lines before the two rows draw some ink, as a
  // blank line makes no band.
  const std::vector<std::pair<int, int>> bands = text_bands(last_frame_);
  ASSERT_GT(bands.size(), static_cast<size_t>(std::max(la, lb)))
      << "text lines seen: " << bands.size();
  const auto [a0, a1] = bands[la];
  const auto [b0, b1] = bands[lb];
  // The loop pairs pixel rows by their offset from each band's top, which needs bands of equal
  // height. A band spans only inked rows, so names whose glyphs reach higher or lower would
  // already differ here.
  ASSERT_EQ(a1 - a0, b1 - b0) << "the two rows' text differs in height";
  long differing = 0;
  // The first 60 pixels hold the PIDs, which differ by nature. With the area at x = 20 and 720
  // wide, columns 80 to 733 are compared.
  for (int dy = 0; dy < a1 - a0; ++dy)
    for (int x = kView.x + 60; x < kView.x + kView.width - 6; ++x)
      differing += last_frame_.at(x, a0 + dy) != last_frame_.at(x, b0 + dy);
  EXPECT_EQ(differing, 0) << "pixels right of the PID column that differ between the rows of "
                          << "decoys " << a << " and " << b;
}

void Run::run_all() {
  launch();
  for (size_t i = 0; i < case_.steps.size() && !::testing::Test::HasFatalFailure(); ++i) step(i);
  if (!::testing::Test::HasFatalFailure()) {
    // A case has to end its program itself, usually with a last step that has exits(); otherwise
    // it fails here.
    EXPECT_TRUE(proc_->ended()) << "the case ends with the program still running";
  }
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string test_name(std::string name) {
  // "github-dark" becomes "github_dark", and so would "github.dark": names that differ only in
  // such characters collide, and GoogleTest requires parameter names to be unique. The cast is
  // needed because isalnum() is undefined for negative values.
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

namespace {

// An unset variable leaves the optional empty, which restore_env() turns back into unset; a
// variable set to an empty string stays distinct from that.
void save_env(const char* name, std::optional<std::string>& to) {
  if (const char* v = std::getenv(name)) to = v;
}

void restore_env(const char* name, const std::optional<std::string>& from) {
  if (from)
    setenv(name, from->c_str(), 1);
  else
    unsetenv(name);
}

}  // namespace

NativeProgram::NativeProgram(const char* native) {
  // Both values are saved before either is changed. The environment belongs to the whole process,
  // so nested objects must end in reverse order, as scoped ones do.
  save_env("QUORVEL_BIN", bin_);
  save_env("QUORVEL_RUNNER", runner_);
  setenv("QUORVEL_BIN", native, 1);
  unsetenv("QUORVEL_RUNNER");
}

NativeProgram::~NativeProgram() {
  restore_env("QUORVEL_BIN", bin_);
  restore_env("QUORVEL_RUNNER", runner_);
}

std::vector<Frame> frames_of(const Case& c) {
  Run run(c);
  run.run_all();
  // Element 0 is the launch frame, so the frame after step k, counted from zero, is element k + 1.
  // After a fatal failure the list is shorter than the case.
  std::vector<Frame> frames{run.launch_frame()};
  const std::vector<Frame>& after = run.step_frames();
  frames.insert(frames.end(), after.begin(), after.end());
  return frames;
}

const Frame& default_launch_frame() {
  static const Frame frame = [] {
    // The default Launch has like_default unset. With it set, launch() would call this function
    // again while its static is still being initialised.
    Case c("reference", {}, {}, {}, {close_window().exits(0)});
    Run run(c);
    run.run_all();
    return run.launch_frame();
  }();
  return frame;
}

}  // namespace window
