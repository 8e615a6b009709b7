// The program's fixed texts, written out line by line as the user sees them.
#pragma once

#include <cstdlib>
#include <string>

#include "report_text.h"

namespace cli {

// Whether the program under test was built with "--trace": the native
// builds where the tree's build found what it needs, never the Windows one.
inline bool build_can_trace() {
  // The environment is read on each call, but kLeakHelp calls this once, while the program's
  // globals are being initialised. The variable must therefore be set before the test program
  // starts: a later setenv would change what this function returns and leave the help texts built
  // from kLeakHelp as they were.
  const char* runner = std::getenv("QUORVEL_RUNNER");
  // Two sources decide: QUORVEL_TRACE_BUILT is fixed when the tests are compiled, the runner is
  // known only when they run. The null test has to come before *runner, and together they make an
  // unset variable and an empty one count alike, as no runner. With the runner set to "wine" the
  // answer is false even where the macro is true; with it unset or "" the macro alone decides.
  // RefusesWhatItCannotDo picks its expected error by this answer, so it has to match the program
  // that is run.
  return QUORVEL_TRACE_BUILT && !(runner && *runner);
}

// Whether the program under test serves "--listen": the native builds where
// libmicrohttpd was found.
inline bool has_endpoint() {
  // Unlike QUORVEL_TRACE_BUILT, this comes from the environment when the tests run, not from their
  // compilation. A test program started by hand without the variable gets null here, and the
  // answer is then false whatever the build contains.
  const char* built = std::getenv("QUORVEL_EXPORTER");
  // The same rule as in build_can_trace: a runner that is set and not empty rules the feature out,
  // whatever the other variable says.
  const char* runner = std::getenv("QUORVEL_RUNNER");
  // The order of the tests matters, because a std::string must not be made from a null pointer:
  // `built` is checked before it is converted. The comparison is exact, so "ON" without a runner
  // gives true, while "on", "1", an empty value or an unset variable give false, and so does "ON"
  // with a runner.
  return !(runner && *runner) && built && std::string(built) == "ON";
}

// The lines of the options of rates and differences, after the fleet's, last in
// both help texts.
inline const std::string kRateHelpLines =
    "  --sort KEY             also growth, rate or eta, with --trend or --watch: most\n"
    "                         growth, fastest growth or soonest at its limit first\n"
    "  --eta-warn DURATION    with --check: warn when a process, at its rate since the\n"
    "                         last check, reaches its limit within DURATION (30m, 2h, 1d);\n"
    "                         --eta-crit DURATION the same for critical\n"
    "  --diff                 with --fds: the descriptors opened (+) and closed (-) since\n"
    "                         the last --fds --diff of that process\n"
    "  -o LIST                also growth, rate and eta: with --trend or --watch, the\n"
    "                         growth, the rate per minute and the time to the limit\n";

// The lines of the leak-hunting options and of tracing.
inline const std::string kLeakHelp =
    "leak hunting:\n"
    "  --top N                same as -n N\n"
    "  -p PID[,PID...]        only these processes\n"
    "  -u USER[,USER...]      only processes of these users (names or numbers)\n"
    "  -c REGEX               only commands whose name matches (POSIX extended)\n"
    "  --sort KEY             fds (default), percent (nearest its limit first), pid or name\n"
    "  --types                a line of descriptor kinds under each row\n"
    "  --fds PID              list one process's descriptors with their kinds\n"
    "  --watch SECONDS        repeat the report every SECONDS; --count K stops after K\n"
    "  --group-by KEY         one line per user, comm or cgroup\n"
    "  --check                one monitoring-plugin line, exit 0/1/2 (3: unknown);\n"
    "                         --warn P and --crit P per cent (default 80, 95)\n"
    "  --handles              rank by open handles from the system's handle table\n"
    "                         (the Windows build; without a /proc there, the default)\n"
    "  -o, --output LIST      the table's columns (+LIST: after the defaults): pid, comm,\n"
    "                         fds, limit, hard, percent, trend, user, cmdline, exe, unit\n"
    "  --cmdline REGEX        only processes whose command line matches (POSIX extended)\n"
    "  --summary              with --fds: one line per distinct target, most first\n"
    "  --deleted              the descriptors of deleted files, largest first, and their total\n" +
    std::string("  --trace PID            the code whose descriptors stay open; --for SECONDS\n") +
    (build_can_trace() ? "                         (this build can trace, as root or with CAP_BPF and CAP_PERFMON)\n"
                       : "                         (this build cannot trace)\n");

// The lines of the fleet's options, after the leak-hunting ones.
inline const std::string kFleetHelp =
    "fleet:\n"
    "  --proc-root DIR        scan the process table mounted at DIR (default /proc)\n"
    "  --listen [ADDR:]PORT   serve the prom text at http://ADDR:PORT/metrics until SIGINT or\n"
    "                         SIGTERM (ADDR default 127.0.0.1; Linux builds with libmicrohttpd)\n";

// "--help" of the common option parser.
inline const std::string kUsage =
    "usage: quorvel [common options] [app options]\n"
    "app options: --logic --selftest --top --trend (common options come first; --logic ... is verbatim)\n"
    "common options:\n"
    "  --help                 show this help and exit 0 (no GUI)\n"
    "  --version              print app name + version and exit 0\n"
    "  --theme <name>         color theme (bare --theme lists themes, exit 0)\n"
    "  --theme=<name>         same; PEVRA_THEME env fallback, CLI wins\n"
    "  --geometry WxH         window size, 200x150..7680x4320\n"
    "  --fullscreen           fullscreen window\n"
    "  --screenshot FILE.png  capture own window after settle, then exit\n"
    "  --verbose / --quiet    log verbosity\n"
    "  --render-mode MODE     immediate|dirty|retained (default retained;\n"
    "                         PEVRA_RENDER_MODE env fallback)\n"
    "  --prerender            retained + warm caches on first frame\n"
    "  --logging FILE.csv     CSV log (append; header timestamp,app,event,allocated_fds)\n"
    "  --interval SECONDS     logging sample interval (default 5, must be > 0)\n"
    "output options:\n"
    "  --format FORMAT        table (default), json, ndjson or prom\n"
    "  --textfile PATH        write the prom text to PATH atomically, nothing on stdout\n" +
    kLeakHelp + kFleetHelp + kRateHelpLines;

// "--help" of the scanner itself ("--logic run --help").
inline const std::string kScannerHelp =
    "quorvel - processes with the most open file descriptors\n"
    "Usage: quorvel [-n N] [--trend] [--selftest]\n"
    "  -n N       show top N (default 10)\n"
    "  --trend    compare with last run, show FD growth per process\n"
    "  --selftest list FD counts and do a cache round-trip, exit 0\n"
    "  --help     show this help\n"
    "common console options:\n"
    "  --help                 show this help and exit 0\n"
    "  --version              print app name + version and exit 0\n"
    "  --logging FILE.csv     CSV log, append (header timestamp,app,event,allocated_fds,unused_fds,max_fds)\n"
    "  --interval SECONDS     logging sample interval (default 5, must be > 0)\n"
    "  --verbose / --quiet    common-option diagnostics\n"
    "output options:\n"
    "  --format FORMAT        table (default), json, ndjson or prom\n"
    "  --textfile PATH        write the prom text to PATH atomically, nothing on stdout\n" +
    kLeakHelp + kFleetHelp + kRateHelpLines;

// One heading, then twelve themes, the nine dark ones before the three light ones. Each name is
// padded to 21 characters after an indent of two, so that the descriptions line up: "nord" takes
// 17 spaces and "catppuccin-mocha" five. A new theme needs the same padding, its (dark) or (light)
// at the end and its own "\n", since the literals are joined with nothing between them. Unlike the
// help texts, this one is made of literals alone and depends on neither the environment nor
// another string.
inline const std::string kThemeList =
    "Available themes (--theme <name> or PEVRA_THEME=<name>):\n"
    "  github-dark          GitHub Primer dark; most-installed VS Code color theme family. (dark)\n"
    "  one-dark             Atom One Dark blue-grey dark theme. (dark)\n"
    "  dracula              Dark purple-grey with candy-bright pink, purple, green and cyan. (dark)\n"
    "  monokai              Sublime-era olive-black with hot pink, lime and orange. (dark)\n"
    "  tokyo-night          Deep blue-black city-night palette with neon blue and violet. (dark)\n"
    "  catppuccin-mocha     Soothing pastel dark flavour of Catppuccin. (dark)\n"
    "  nord                 Arctic north-bluish polar-night and frost palette. (dark)\n"
    "  solarized-dark       CIELAB-designed low-contrast teal-on-navy classic. (dark)\n"
    "  gruvbox-dark         Warm retro-groove browns, cream, mustard and orange. (dark)\n"
    "  github-light         GitHub Primer light; familiar white and blue-grey. (light)\n"
    "  catppuccin-latte     Pastel light flavour of Catppuccin. (light)\n"
    "  solarized-light      Ink-on-cream Solarized counterpart sharing the accent set. (light)\n";

// Holds its own std::string with the text of kExampleReport, so a change to the example report is
// made there and reaches this name by itself.
inline const std::string kMock = kExampleReport;
// The whole output of a table without rows. kTableHeader already ends in its newline, as
// threads_test.cpp shows by putting a row directly after it and counting three lines for two rows,
// so nothing is to be added here.
inline const std::string kHeaderOnly = kTableHeader;

}  // namespace cli
