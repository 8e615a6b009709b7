// The command-line table: one row per invocation, with what must come out.
// Runs unchanged against the native program and, through Wine, against the
// Windows build; outputs are compared byte for byte on both.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "report.h"
#include "texts.h"

namespace cli {
namespace {

// One stream's expectation, in one of two forms told apart by whether `exact` is engaged, not by
// what it holds. An engaged empty string demands silence; a disengaged one sends the output to
// check_scan together with `shape`. Use the helpers below to build it: an Expect left at its
// defaults asks for a table of zero rows, not for an empty stream.
struct Expect {
  std::optional<std::string> exact;  // set: the stream must be exactly this
  ScanShape shape{0};                // otherwise: a table from the live /proc
};

// The text is compared byte for byte, so it must carry its own final newline. The shape is filled
// in only to complete the aggregate; expect_stream does not look at it once `exact` is set.
Expect is(std::string text) { return Expect{std::move(text), {}}; }
// An assertion like the others, not a "don't care": a stray warning on a stream marked none()
// fails the case.
Expect none() { return is(""); }
// For runs whose process names and counts come from the machine under the test and cannot be
// written down beforehand. std::nullopt leaves `exact` disengaged, and the three arguments become
// the shape: table(2) asks for two rows with neither a trend nor a selftest. Where '-n 100000'
// asks for more rows than can be predicted, the case passes kAllRows instead of a number.
Expect table(int rows, Trend trend = Trend::None, bool selftest = false) {
  return Expect{std::nullopt, ScanShape{rows, trend, selftest}};
}
// With no process rows the output is fixed and can be compared exactly. Many cases therefore add
// "-n 0" to show that some other option was accepted, without depending on the live process list.
// "-n abc" and "-n -3" expect this same text and exit code 0. With --selftest the output is not
// this text, so such a case uses table(0, Trend::None, true).
Expect header_only() { return is(kHeaderOnly); }

// What the common parser prints when it refuses an argument: the message without the program's
// name, then the whole usage text. usage_error("--geometry needs WxH") is "error: --geometry needs
// WxH\n" followed by kUsage. The difference from scanner_error is deliberate in the table, as it
// shows which of the two parsers stopped the run.
std::string usage_error(const std::string& message) { return "error: " + message + "\n" + kUsage; }
// A bad theme is answered with the list of themes instead of the usage text. The name is quoted
// exactly as given, so "--theme=" yields "error: unknown theme ''". The same text is expected
// whether the name came from the command line or from PEVRA_THEME.
std::string unknown_theme(const std::string& name) {
  return "error: unknown theme '" + name + "'\n" + kThemeList;
}
// A refusal by the scanner: one line with the program's name and no usage text. Some of its
// messages have an "error: " of their own and some do not, so the caller passes that part in:
// "unknown option -x" goes without it, "error: --top needs a value" with it. The two parsers can
// disagree on one value: "--interval inf" passes in the common parser, but after "--logic run" it
// is refused with this kind of line.
std::string scanner_error(const std::string& message) { return "quorvel: " + message + "\n"; }
// The line the scanner writes to standard error under --verbose. `interval` includes its unit, as
// in "0.5s", and shows the number as the program formats it: 1e308 comes back as "1e+308s". When a
// later argument is refused, this line is still expected first, so scanner_verbose_then_unknown
// joins it with a scanner_error in that order.
std::string verbose_line(const std::string& logging, const std::string& interval) {
  return "quorvel: console options: logging=" + logging + " interval=" + interval +
         " verbosity=1\n";
}
// The complete standard error for a missing or unknown word after --logic, with exit code 2. The
// words are matched by case, so "Mock" ends here while "mock" does not.
const std::string kNoLogic = "quorvel: unknown logic command\n";
// Expected with exit code 1, unlike the refused arguments, which give 2: the command line was fine
// but the window could not open. Only cases for Build::kWindow use it.
const std::string kNoDisplay = "quorvel: cannot open display\n";
// A display number far above any that the tests' own X servers, which take
// the first free numbers, can reach.
const char* const kNoServer = ":64997";

// Which builds a case holds for: most hold for every build; where the
// window build would open its window, the console-only build differs.
enum class Build { kAny, kWindow, kConsoleOnly };

// One invocation and everything checked about it. The rows below fill this struct by position, so
// a new member belongs at the end and needs a default; one put in the middle would shift the
// values of every row.
struct Case {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores only. GoogleTest rejects a parameter name that breaks either
  // rule, which stops the whole program and not just the one case.
  const char* name;
  // The arguments after the program's name, one element each. Spaces inside an element count:
  // geometry_trailing_space passes "800x600 " and expects the space to come back in the message.
  std::vector<std::string> args;
  // Variables set for this run. Setting one to nothing differs from leaving it out: with no
  // arguments, an empty DISPLAY still selects the window in the window build, while kNoEnv expects
  // the console table. That second case holds only if the sandbox does not hand on a DISPLAY from
  // the tester's own session.
  std::vector<EnvVar> env;
  Expect out;
  // Checked in every case, also where the run succeeds. A --check that cannot judge its values
  // reports on standard output and expects this stream to be empty, whereas a clash of options
  // such as --check with --watch expects a message on both.
  Expect err;
  // The exit codes in the table are 0 for a finished run, 1 when the display cannot be opened, 2
  // for refused arguments and 3 for a --check that ends as UNKNOWN. Option clashes that involve
  // --check give 3 as well, but --warn without --check gives 2, since no check was asked for.
  int code;
  // Left out by rows that hold for both builds. Where the builds differ, the table has a row for
  // each, such as display_set, which expects the display error, and no_window_display_set, which
  // expects ten rows for the same arguments and environment.
  Build build = Build::kAny;
};

// QUORVEL_BUILD=console names the console-only build.
Build build_under_test() {
  // Taken from the environment of the test program itself, not from a case's `env`. Only the exact
  // word "console" selects the console-only build; when the variable is unset or holds anything
  // else, the window build is assumed. Running the console-only program without it would apply the
  // wrong set of display cases.
  const char* b = std::getenv("QUORVEL_BUILD");
  return b && std::string(b) == "console" ? Build::kConsoleOnly : Build::kWindow;
}

using V = std::vector<std::string>;
const std::vector<EnvVar> kNoEnv;
// A list with a single variable, which is as much as any row here needs. The value may be empty
// and still counts as set, which env_theme_empty_ignored and display_empty depend on.
std::vector<EnvVar> env1(const char* name, const char* value) { return {{name, std::string(value)}}; }

// The order of arguments matters in many rows, because the common parser reads from the left and
// stops at the first help, version or error, while the scanner lets some errors win over an
// earlier --help. So "--help --geometry 1x1" prints the usage with code 0, but "--logic run --help
// --geometry=800x600" is refused with code 2. "--logic run" as the first arguments goes straight
// to the scanner, whose --version prints 0.1.0 where the common one prints 1.0.0. When adding a
// row, decide first which parser should answer, then pick usage_error or scanner_error to match.
const std::vector<Case> kCases = {
    // Help and version of the common parser: they end the parse wherever
    // they stand, but only an error before them wins.
    {"help", V{"--help"}, kNoEnv, is(kUsage), none(), 0},
    {"help_short", V{"-h"}, kNoEnv, is(kUsage), none(), 0},
    {"help_after_app_args", V{"-n", "3", "--help"}, kNoEnv, is(kUsage), none(), 0},
    {"help_before_bad_geometry", V{"--help", "--geometry", "1x1"}, kNoEnv, is(kUsage), none(), 0},
    {"bad_geometry_before_help", V{"--geometry", "1x1", "--help"}, kNoEnv, none(),
     is(usage_error("invalid --geometry '1x1' (want WxH, 200x150..7680x4320)")), 2},
    {"version", V{"--version"}, kNoEnv, is("quorvel 1.0.0\n"), none(), 0},
    {"help_then_version", V{"--help", "--version"}, kNoEnv, is(kUsage), none(), 0},
    {"version_then_help", V{"--version", "--help"}, kNoEnv, is("quorvel 1.0.0\n"), none(), 0},

    // The scanner's own help and version, reached only past "--logic run".
    {"scanner_help", V{"--logic", "run", "--help"}, kNoEnv, is(kScannerHelp), none(), 0},
    {"scanner_help_short", V{"--logic", "run", "-h"}, kNoEnv, is(kScannerHelp), none(), 0},
    {"scanner_version", V{"--logic", "run", "--version"}, kNoEnv, is("quorvel 0.1.0\n"), none(), 0},
    {"scanner_version_then_help", V{"--logic", "run", "--version", "--help"}, kNoEnv,
     is("quorvel 0.1.0\n"), none(), 0},
    {"scanner_help_then_version", V{"--logic", "run", "--help", "--version"}, kNoEnv,
     is(kScannerHelp), none(), 0},
    {"scanner_help_skips_app_options", V{"--logic", "run", "--bogus", "--help"}, kNoEnv,
     is(kScannerHelp), none(), 0},

    // Theme list and theme names.
    {"theme_list", V{"--theme"}, kNoEnv, is(kThemeList), none(), 0},
    {"theme_list_before_option", V{"--theme", "--geometry", "1x1"}, kNoEnv, is(kThemeList), none(), 0},
    {"theme_unknown", V{"--theme", "nosuch"}, kNoEnv, none(), is(unknown_theme("nosuch")), 2},
    {"theme_empty_name", V{"--theme="}, kNoEnv, none(), is(unknown_theme("")), 2},
    {"theme_kind_is_no_name", V{"--theme", "dark"}, kNoEnv, none(), is(unknown_theme("dark")), 2},
    {"theme_takes_dash_word", V{"--theme", "-x"}, kNoEnv, none(), is(unknown_theme("-x")), 2},
    {"theme_is_case_sensitive", V{"--theme=Nord"}, kNoEnv, none(), is(unknown_theme("Nord")), 2},
    {"theme_consumed_console", V{"-n", "0", "--theme", "nord"}, kNoEnv, header_only(), none(), 0},
    {"theme_eq_consumed_console", V{"--theme=solarized-light", "-n", "0"}, kNoEnv, header_only(),
     none(), 0},
    {"env_theme_unknown", V{"-n", "0"}, env1("PEVRA_THEME", "nosuch"), none(),
     is(unknown_theme("nosuch")), 2},
    {"env_theme_unknown_after_logic", V{"--logic", "mock"}, env1("PEVRA_THEME", "nosuch"), none(),
     is(unknown_theme("nosuch")), 2},
    {"env_theme_empty_ignored", V{"-n", "0"}, env1("PEVRA_THEME", ""), header_only(), none(), 0},
    {"env_theme_known", V{"-n", "0"}, env1("PEVRA_THEME", "dracula"), header_only(), none(), 0},
    {"cli_theme_beats_env", V{"--theme", "nord", "-n", "0"}, env1("PEVRA_THEME", "nosuch"),
     header_only(), none(), 0},
    {"help_before_env_theme", V{"--help"}, env1("PEVRA_THEME", "nosuch"), is(kUsage), none(), 0},

    // Geometry.
    {"geometry_min", V{"--geometry", "200x150", "-n", "0"}, kNoEnv, header_only(), none(), 0},
    {"geometry_max", V{"--geometry=7680x4320", "-n", "0"}, kNoEnv, header_only(), none(), 0},
    {"geometry_narrow", V{"--geometry", "199x150"}, kNoEnv, none(),
     is(usage_error("invalid --geometry '199x150' (want WxH, 200x150..7680x4320)")), 2},
    {"geometry_low", V{"--geometry", "200x149"}, kNoEnv, none(),
     is(usage_error("invalid --geometry '200x149' (want WxH, 200x150..7680x4320)")), 2},
    {"geometry_wide", V{"--geometry=7681x4320"}, kNoEnv, none(),
     is(usage_error("invalid --geometry '7681x4320' (want WxH, 200x150..7680x4320)")), 2},
    {"geometry_tall", V{"--geometry=7680x4321"}, kNoEnv, none(),
     is(usage_error("invalid --geometry '7680x4321' (want WxH, 200x150..7680x4320)")), 2},
    {"geometry_trailing", V{"--geometry", "800x600x"}, kNoEnv, none(),
     is(usage_error("invalid --geometry '800x600x' (want WxH, 200x150..7680x4320)")), 2},
    {"geometry_trailing_space", V{"--geometry", "800x600 "}, kNoEnv, none(),
     is(usage_error("invalid --geometry '800x600 ' (want WxH, 200x150..7680x4320)")), 2},
    {"geometry_one_number", V{"--geometry", "800"}, kNoEnv, none(),
     is(usage_error("invalid --geometry '800' (want WxH, 200x150..7680x4320)")), 2},
    {"geometry_missing", V{"-n", "0", "--geometry"}, kNoEnv, none(),
     is(usage_error("--geometry needs WxH")), 2},

    // Screenshot, logging, interval, render mode of the common parser.
    {"screenshot_missing", V{"--screenshot"}, kNoEnv, none(), is(usage_error("--screenshot needs a file")), 2},
    {"screenshot_empty", V{"--screenshot="}, kNoEnv, none(), is(usage_error("--screenshot needs a file")), 2},
    {"screenshot_console", V{"--screenshot", "shot.png", "-n", "0"}, kNoEnv, header_only(), none(), 0},
    {"logging_missing", V{"--logging"}, kNoEnv, none(), is(usage_error("--logging needs a file")), 2},
    {"logging_empty", V{"--logging="}, kNoEnv, none(), is(usage_error("--logging needs a file")), 2},
    {"interval_missing", V{"--interval"}, kNoEnv, none(), is(usage_error("--interval needs seconds")), 2},
    {"interval_empty", V{"--interval="}, kNoEnv, none(),
     is(usage_error("invalid --interval '' (must be a number > 0)")), 2},
    {"interval_nan", V{"--interval", "nan"}, kNoEnv, none(),
     is(usage_error("invalid --interval 'nan' (must be a number > 0)")), 2},
    {"interval_zero", V{"--interval", "0"}, kNoEnv, none(),
     is(usage_error("invalid --interval '0' (must be a number > 0)")), 2},
    {"interval_negative", V{"--interval=-1"}, kNoEnv, none(),
     is(usage_error("invalid --interval '-1' (must be a number > 0)")), 2},
    {"interval_unit", V{"--interval", "5s"}, kNoEnv, none(),
     is(usage_error("invalid --interval '5s' (must be a number > 0)")), 2},
    {"interval_inf", V{"--interval", "inf", "-n", "0"}, kNoEnv, header_only(), none(), 0},
    {"interval_fraction", V{"--interval=2.5", "-n", "0"}, kNoEnv, header_only(), none(), 0},
    {"render_mode_missing", V{"--render-mode"}, kNoEnv, none(),
     is(usage_error("--render-mode needs immediate|dirty|retained")), 2},
    {"render_mode_empty", V{"--render-mode="}, kNoEnv, none(),
     is(usage_error("--render-mode needs immediate|dirty|retained")), 2},
    {"render_mode_invalid", V{"--render-mode", "fast"}, kNoEnv, none(),
     is(usage_error("invalid --render-mode 'fast' (want immediate|dirty|retained)")), 2},
    {"render_mode_prerender", V{"--render-mode", "prerender", "--prerender", "-n", "0"}, kNoEnv,
     header_only(), none(), 0},
    {"window_options_console", V{"--fullscreen", "--verbose", "--quiet", "-n", "0"}, kNoEnv,
     header_only(), none(), 0},

    // Long options: unknown ones stop the parser, the application's own pass
    // on and meet the scanner, which knows only -n, --trend and --selftest.
    {"unknown_long", V{"--foo"}, kNoEnv, none(), is(usage_error("unknown option --foo")), 2},
    {"unknown_near_app_option", V{"--topx"}, kNoEnv, none(), is(usage_error("unknown option --topx")), 2},
    {"app_prefix_option", V{"--top=5"}, kNoEnv, table(5), none(), 0},
    {"app_option_top", V{"--top", "5"}, kNoEnv, table(5), none(), 0},
    {"app_prefix_trend", V{"--trend=yes"}, kNoEnv, none(), is(scanner_error("unknown option --trend=yes")), 2},
    {"app_prefix_logic", V{"--logic=run"}, kNoEnv, none(), is(scanner_error("unknown option --logic=run")), 2},
    {"short_word_handed_on", V{"-x"}, kNoEnv, none(), is(scanner_error("unknown option -x")), 2},
    // An argument that is not ASCII comes back as the bytes it was given
    // (Wine reads the Linux command line in the locale's character set).
    {"non_ascii_argument", V{"\xC3\xA9\xE2\x82\xAC"}, env1("LANG", "C.UTF-8"), none(),
     is(scanner_error("unknown option \xC3\xA9\xE2\x82\xAC")), 2},
    {"plain_word_handed_on", V{"foo"}, kNoEnv, none(), is(scanner_error("unknown option foo")), 2},

    // The hidden commands.
    {"logic_alone", V{"--logic"}, kNoEnv, none(), is(kNoLogic), 2},
    {"logic_unknown", V{"--logic", "scan"}, kNoEnv, none(), is(kNoLogic), 2},
    {"logic_case_sensitive", V{"--logic", "Mock"}, kNoEnv, none(), is(kNoLogic), 2},
    {"logic_mock", V{"--logic", "mock"}, kNoEnv, is(kMock), none(), 0},
    {"logic_mock_extra", V{"--logic", "mock", "extra", "--bogus"}, kNoEnv, is(kMock), none(), 0},
    {"logic_after_common_options", V{"--theme", "nord", "--render-mode=dirty", "--logic", "mock"}, kNoEnv,
     is(kMock), none(), 0},
    {"logic_mock_help_verbatim", V{"--logic", "mock", "--help"}, kNoEnv, is(kMock), none(), 0},
    {"logic_selftest", V{"--logic", "selftest"}, kNoEnv, table(10, Trend::None, true), none(), 0},
    {"logic_selftest_ignores_rest", V{"--logic", "selftest", "-n", "0"}, kNoEnv,
     table(10, Trend::None, true), none(), 0},
    {"logic_run_defaults", V{"--logic", "run"}, kNoEnv, table(10), none(), 0},
    {"logic_run_args", V{"--logic", "run", "-n", "2", "--selftest"}, kNoEnv,
     table(2, Trend::None, true), none(), 0},
    {"logic_run_trend_fresh", V{"--logic", "run", "--trend", "-n", "4"}, kNoEnv, table(4, Trend::New),
     none(), 0},
    {"logic_run_all_rows", V{"--logic", "run", "--selftest", "-n", "100000"}, kNoEnv,
     table(kAllRows, Trend::None, true), none(), 0},
    {"logic_run_selftest_header_only", V{"--logic", "run", "-n", "0", "--selftest"}, kNoEnv,
     table(0, Trend::None, true), none(), 0},

    // Stage one of the scanner: window options, console logging, verbosity.
    {"scanner_gui_theme", V{"--logic", "run", "--theme", "nord"}, kNoEnv, none(),
     is(scanner_error("error: console-only app: GUI option --theme is not supported")), 2},
    {"scanner_gui_beats_help", V{"--logic", "run", "--help", "--geometry=800x600"}, kNoEnv, none(),
     is(scanner_error("error: console-only app: GUI option --geometry is not supported")), 2},
    {"scanner_gui_beats_version", V{"--logic", "run", "--fullscreen", "--version"}, kNoEnv, none(),
     is(scanner_error("error: console-only app: GUI option --fullscreen is not supported")), 2},
    {"scanner_gui_eq_form", V{"--logic", "run", "--screenshot=a.png"}, kNoEnv, none(),
     is(scanner_error("error: console-only app: GUI option --screenshot is not supported")), 2},
    {"scanner_gui_prefix_only", V{"--logic", "run", "--themes"}, kNoEnv, none(),
     is(scanner_error("unknown option --themes")), 2},
    {"scanner_logging_missing", V{"--logic", "run", "--logging"}, kNoEnv, none(),
     is(scanner_error("error: --logging needs a file")), 2},
    {"scanner_logging_empty", V{"--logic", "run", "--logging=", "x.csv"}, kNoEnv, none(),
     is(scanner_error("error: --logging needs a file")), 2},
    {"scanner_interval_missing", V{"--logic", "run", "--interval"}, kNoEnv, none(),
     is(scanner_error("error: --interval needs a value (seconds > 0)")), 2},
    {"scanner_interval_inf", V{"--logic", "run", "--interval", "inf"}, kNoEnv, none(),
     is(scanner_error("error: invalid --interval 'inf' (want seconds > 0)")), 2},
    {"scanner_interval_zero", V{"--logic", "run", "--interval", "0"}, kNoEnv, none(),
     is(scanner_error("error: invalid --interval '0' (want seconds > 0)")), 2},
    {"scanner_interval_nan", V{"--logic", "run", "--interval=nan"}, kNoEnv, none(),
     is(scanner_error("error: invalid --interval 'nan' (want seconds > 0)")), 2},
    {"scanner_interval_unit", V{"--logic", "run", "--interval", "5s"}, kNoEnv, none(),
     is(scanner_error("error: invalid --interval '5s' (want seconds > 0)")), 2},
    {"scanner_interval_overflow", V{"--logic", "run", "--interval", "1e309"}, kNoEnv, none(),
     is(scanner_error("error: invalid --interval '1e309' (want seconds > 0)")), 2},
    {"scanner_interval_largest", V{"--logic", "run", "--interval", "1e308", "--verbose", "-n", "0"},
     kNoEnv, header_only(), is(verbose_line("off", "1e+308s")), 0},
    // The "=" form takes its value from the same argument, even when empty.
    {"scanner_interval_eq_empty", V{"--logic", "run", "--interval=", "0.5"}, kNoEnv, none(),
     is(scanner_error("error: invalid --interval '' (want seconds > 0)")), 2},
    {"scanner_interval_beats_help", V{"--logic", "run", "--help", "--interval", "-1"}, kNoEnv, none(),
     is(scanner_error("error: invalid --interval '-1' (want seconds > 0)")), 2},
    {"scanner_verbose_table", V{"--logic", "run", "--verbose"}, kNoEnv, table(10),
     is(verbose_line("off", "5s")), 0},
    {"scanner_verbose_interval", V{"--logic", "run", "--interval=0.5", "--verbose", "-n", "0"}, kNoEnv,
     header_only(), is(verbose_line("off", "0.5s")), 0},
    {"scanner_quiet_after_verbose", V{"--logic", "run", "--verbose", "--quiet", "-n", "0"}, kNoEnv,
     header_only(), none(), 0},
    {"scanner_verbose_then_unknown", V{"--logic", "run", "--verbose", "--bogus"}, kNoEnv, none(),
     is(verbose_line("off", "5s") + scanner_error("unknown option --bogus")), 2},

    // Stage two: -n and its neighbours.
    {"console_defaults", V{}, kNoEnv, table(10), none(), 0},
    {"top_two", V{"-n", "2"}, kNoEnv, table(2), none(), 0},
    {"top_last_wins", V{"--logic", "run", "-n", "3", "-n", "5"}, kNoEnv, table(5), none(), 0},
    {"top_zero", V{"--logic", "run", "-n", "0"}, kNoEnv, header_only(), none(), 0},
    {"top_not_a_number", V{"--logic", "run", "-n", "abc"}, kNoEnv, header_only(), none(), 0},
    {"top_negative", V{"-n", "-3"}, kNoEnv, header_only(), none(), 0},
    {"top_without_value", V{"--logic", "run", "-n"}, kNoEnv, none(), is(scanner_error("unknown option -n")), 2},
    {"logic_not_first", V{"-n", "3", "--logic", "run"}, kNoEnv, none(),
     is(scanner_error("unknown option --logic")), 2},
    {"common_option_among_app_args", V{"-n", "3", "--theme", "nord"}, kNoEnv, table(3), none(), 0},
    {"common_verbose_not_scanner", V{"--verbose", "-n", "0"}, kNoEnv, header_only(), none(), 0},

    // The leak-hunting options: every value they refuse.
    {"top_long_without_value", V{"--logic", "run", "--top"}, kNoEnv, none(), is(scanner_error("error: --top needs a value")), 2},
    {"pids_not_numbers", V{"-p", "12,x"}, kNoEnv, none(),
     is(scanner_error("error: invalid PID list '12,x' (want PID[,PID...])")), 2},
    {"pids_empty_item", V{"-p", "12,,13"}, kNoEnv, none(),
     is(scanner_error("error: invalid PID list '12,,13' (want PID[,PID...])")), 2},
    {"pids_zero", V{"-p", "0"}, kNoEnv, none(), is(scanner_error("error: invalid PID list '0' (want PID[,PID...])")), 2},
    {"pids_missing", V{"-n", "3", "-p"}, kNoEnv, none(), is(scanner_error("error: -p needs a value")), 2},
    {"comm_invalid", V{"-c", "a(b"}, kNoEnv, none(), is(scanner_error("error: invalid expression 'a(b' for -c")), 2},
    {"comm_missing", V{"-c"}, kNoEnv, none(), is(scanner_error("error: -c needs a value")), 2},
    {"sort_unknown", V{"--sort", "size"}, kNoEnv, none(),
     is(scanner_error("error: unknown sort key 'size' (want fds, percent, pid, name, growth, rate or eta)")), 2},
    {"sort_empty", V{"--sort="}, kNoEnv, none(),
     is(scanner_error("error: unknown sort key '' (want fds, percent, pid, name, growth, rate or eta)")), 2},
    {"types_with_value", V{"--types=all"}, kNoEnv, none(), is(scanner_error("unknown option --types=all")), 2},
    {"fds_not_a_pid", V{"--fds", "self"}, kNoEnv, none(), is(scanner_error("error: invalid --fds 'self' (want a process id)")), 2},
    {"watch_zero", V{"--watch", "0"}, kNoEnv, none(), is(scanner_error("error: invalid --watch '0' (want seconds > 0)")), 2},
    {"watch_negative", V{"--watch=-1"}, kNoEnv, none(), is(scanner_error("error: invalid --watch '-1' (want seconds > 0)")), 2},
    {"watch_exponent", V{"--watch", "1e3"}, kNoEnv, none(), is(scanner_error("error: invalid --watch '1e3' (want seconds > 0)")), 2},
    {"watch_two_points", V{"--watch", "1.2.3"}, kNoEnv, none(),
     is(scanner_error("error: invalid --watch '1.2.3' (want seconds > 0)")), 2},
    {"count_zero", V{"--watch", "1", "--count", "0"}, kNoEnv, none(),
     is(scanner_error("error: invalid --count '0' (want a whole number > 0)")), 2},
    {"count_fraction", V{"--watch", "1", "--count=1.5"}, kNoEnv, none(),
     is(scanner_error("error: invalid --count '1.5' (want a whole number > 0)")), 2},
    {"count_without_watch", V{"--count", "3"}, kNoEnv, none(), is(scanner_error("error: --count needs --watch")), 2},
    {"group_unknown", V{"--group-by", "host"}, kNoEnv, none(),
     is(scanner_error("error: unknown group key 'host' (want user, comm or cgroup)")), 2},
    {"group_with_types", V{"--group-by", "comm", "--types"}, kNoEnv, none(),
     is(scanner_error("error: --group-by cannot go with --types")), 2},
    {"fds_with_watch", V{"--fds", "1", "--watch", "1"}, kNoEnv, none(),
     is(scanner_error("error: --fds cannot go with --check, --watch, --group-by or --types")), 2},
    {"check_with_watch", V{"--check", "--watch", "1"}, kNoEnv,
     is("QUORVEL UNKNOWN - --check cannot go with --watch, --group-by or --types\n"),
     is(scanner_error("error: --check cannot go with --watch, --group-by or --types")), 3},
    {"check_with_format", V{"--check", "--format", "json"}, kNoEnv,
     is("QUORVEL UNKNOWN - --check cannot go with --format or --textfile\n"),
     is(scanner_error("error: --check cannot go with --format or --textfile")), 3},
    {"warn_without_check", V{"--warn", "50"}, kNoEnv, none(), is(scanner_error("error: --warn and --crit need --check")), 2},
    // A check that cannot judge says so as a monitoring plugin does.
    {"check_bad_warn", V{"--check", "--warn", "much"}, kNoEnv,
     is("QUORVEL UNKNOWN - invalid --warn 'much' (want a per cent from 0 to 100, or a range of them)\n"), none(), 3},
    {"check_crit_above_100", V{"--check", "--crit=101"}, kNoEnv,
     is("QUORVEL UNKNOWN - invalid --crit '101' (want a per cent from 0 to 100, or a range of them)\n"), none(), 3},
    {"check_warn_above_crit", V{"--check", "--warn", "90", "--crit", "80"}, kNoEnv,
     is("QUORVEL UNKNOWN - --warn 90 is above --crit 80\n"), none(), 3},
    {"check_nothing_selected", V{"--check", "-p", "999999999"}, kNoEnv, is("QUORVEL UNKNOWN - no process selected\n"),
     none(), 3},

    // Output formats: "table" is the table; every bad value or missing file
    // is one line, exit 2, nothing on standard output and no file written.
    {"format_table", V{"--format", "table", "-n", "2"}, kNoEnv, table(2), none(), 0},
    {"format_table_eq_after_logic", V{"--logic", "run", "--format=table", "-n", "3"}, kNoEnv,
     table(3), none(), 0},
    {"format_unknown", V{"--format", "xml"}, kNoEnv, none(),
     is(scanner_error("error: unknown format 'xml' (want table, json, ndjson or prom)")), 2},
    {"format_is_case_sensitive", V{"--logic", "run", "--format=JSON"}, kNoEnv, none(),
     is(scanner_error("error: unknown format 'JSON' (want table, json, ndjson or prom)")), 2},
    {"format_eq_empty", V{"--format=", "json"}, kNoEnv, none(),
     is(scanner_error("error: unknown format '' (want table, json, ndjson or prom)")), 2},
    {"format_takes_dash_word", V{"--logic", "run", "--format", "-n", "2"}, kNoEnv, none(),
     is(scanner_error("error: unknown format '-n' (want table, json, ndjson or prom)")), 2},
    {"format_missing", V{"-n", "2", "--format"}, kNoEnv, none(),
     is(scanner_error("error: --format needs a value (table, json, ndjson or prom)")), 2},
    {"format_bad_after_good", V{"--format", "json", "--format", "yaml"}, kNoEnv, none(),
     is(scanner_error("error: unknown format 'yaml' (want table, json, ndjson or prom)")), 2},
    {"format_prefix_only", V{"--formats", "json"}, kNoEnv, none(),
     is(usage_error("unknown option --formats")), 2},
    {"textfile_missing", V{"--logic", "run", "--textfile"}, kNoEnv, none(),
     is(scanner_error("error: --textfile needs a file")), 2},
    {"textfile_empty", V{"--textfile="}, kNoEnv, none(), is(scanner_error("error: --textfile needs a file")), 2},
    {"textfile_no_directory", V{"--textfile", "no/such/dir/q.prom"}, kNoEnv, none(),
     is(scanner_error("error: cannot write no/such/dir/q.prom: No such file or directory")), 2},
    {"textfile_with_json", V{"--format", "json", "--textfile", "q.prom"}, kNoEnv, none(),
     is(scanner_error("error: --textfile writes prom text; it cannot go with another --format")), 2},
    {"textfile_after_table", V{"--logic", "run", "--textfile=q.prom", "--format=table"}, kNoEnv, none(),
     is(scanner_error("error: --textfile writes prom text; it cannot go with another --format")), 2},

    // Window or console: no application arguments and DISPLAY set, even to
    // nothing, means the window, which cannot open here.
    {"display_empty", V{}, env1("DISPLAY", ""), none(), is(kNoDisplay), 1, Build::kWindow},
    {"display_set", V{}, env1("DISPLAY", kNoServer), none(), is(kNoDisplay), 1, Build::kWindow},
    {"display_common_options_only", V{"--theme", "nord", "--geometry=800x600"}, env1("DISPLAY", kNoServer),
     none(), is(kNoDisplay), 1, Build::kWindow},
    {"display_screenshot", V{"--screenshot", "s.png"}, env1("DISPLAY", kNoServer), none(), is(kNoDisplay), 1,
     Build::kWindow},
    // The console-only build scans there instead; only a screenshot, which
    // needs the window, is refused.
    {"no_window_display_empty", V{}, env1("DISPLAY", ""), table(10), none(), 0, Build::kConsoleOnly},
    {"no_window_display_set", V{}, env1("DISPLAY", kNoServer), table(10), none(), 0, Build::kConsoleOnly},
    {"no_window_common_options_only", V{"--theme", "nord", "--geometry=800x600"},
     env1("DISPLAY", kNoServer), table(10), none(), 0, Build::kConsoleOnly},
    {"no_window_screenshot", V{"--screenshot", "s.png"}, env1("DISPLAY", kNoServer), none(),
     is("quorvel: error: --screenshot needs the window, and this build has none\n"), 2,
     Build::kConsoleOnly},
    {"display_with_app_args", V{"-n", "2"}, env1("DISPLAY", kNoServer), table(2), none(), 0},
    {"display_logic_mock", V{"--logic", "mock"}, env1("DISPLAY", ""), is(kMock), none(), 0},
};

// Test names carry the case; keep gtest from dumping the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The fixture has no state: each case comes in as the parameter, and the sandbox is a local of the
// test body, so nothing is carried from one case to the next through this class.
class Table : public ::testing::TestWithParam<Case> {};

// `which` names the stream in a failure message; without it a mismatch would not tell standard
// output from standard error, as both go through here. The checks are EXPECTs, so a mismatch in
// one stream does not keep the caller from checking the other.
void expect_stream(const char* which, const Expect& want, const std::string& got) {
  // Tests whether a text was given, not whether it is empty. Testing for an empty text instead
  // would send each none() to check_scan, which would then look for a table in a stream meant to
  // be silent.
  if (want.exact) {
    EXPECT_EQ(*want.exact, got) << which;
  } else {
    // check_scan answers with the reason the output does not fit the shape, and with an empty
    // string when it fits. The reason is printed as the failure message, since there is no
    // expected text to show beside the output.
    std::string why = check_scan(got, want.shape);
    EXPECT_TRUE(why.empty()) << which << ":\n" << why;
  }
}

// Runs one row: skip it if it belongs to the other build, run the program once, then compare exit
// code, standard output and standard error. For "top_two" that is a run with "-n 2" and no extra
// variables, which must give code 0, a table of two rows and a silent standard error.
TEST_P(Table, Run) {
  const Case& c = GetParam();
  // Comes before the sandbox is made, so a skipped case starts nothing. GTEST_SKIP returns from
  // the test body and reports the case as skipped, not passed. With QUORVEL_BUILD=console,
  // display_empty is skipped and no_window_display_empty runs; rows marked kAny run either way.
  if (c.build != Build::kAny && c.build != build_under_test()) GTEST_SKIP() << "another build's case";
  // A new sandbox for each case. logic_run_trend_fresh expects every process to be new, so it
  // relies on no trend history being left by the cases that ran before it.
  Sandbox sb;
  Outcome o = sb.run(c.args, c.env);
  // An ASSERT, unlike the checks after it: a run that was cut off has no meaningful exit code or
  // complete output, and comparing them would only bury the real cause. The later checks go on
  // after a failure, so that one run shows a wrong code together with the message that explains
  // it.
  ASSERT_FALSE(o.timed_out);
  EXPECT_EQ(c.code, o.code);
  expect_stream("stdout", c.out, o.out);
  expect_stream("stderr", c.err, o.err);
}

INSTANTIATE_TEST_SUITE_P(Cli, Table, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace cli
