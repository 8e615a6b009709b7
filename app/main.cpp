/*
 * Parses the common options into g_opts, then picks one of three routes for the arguments left in
 * rest: a logic command, the window, or the console scan. The route's return value becomes the
 * exit code.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "options.h"
#include "process_setup.h"
#include "quorvel.h"
#include "scan_options.h"
#include "themes.h"
#include "window.h"

namespace {

// The lines after the common options', in the order the scanner's help has them.
const std::string kScanMoreHelp = std::string(kScanOutputHelp) + kLeakHelp;

// Must stay below kScanMoreHelp: objects in one source file are initialized in order, and this one
// keeps a pointer into that string's buffer.
const PvApp kQuorvel = {
    "quorvel",
    "1.0.0",
    "app options: --logic --selftest --top --trend (common options come first; --logic ... is "
    "verbatim)",
    {"--logic", "--logic=", "--selftest", "--selftest=", "--top", "--top=", "--trend", "--trend=",
     "--format", "--format=", "--textfile", "--textfile=", "--sort", "--sort=", "--types", "--types=",
     "--fds", "--fds=", "--watch", "--watch=", "--count", "--count=", "--group-by", "--group-by=",
     "--check", "--check=", "--warn", "--warn=", "--crit", "--crit="},
    {"allocated_fds"},
    kScanMoreHelp.c_str(),
};

// `rest` begins with "--logic"; the command follows it.
int logic_command(const std::vector<std::string>& rest) {
  // A lone "--logic" has no second element, so it falls through to the error and code 2.
  const std::string command = rest.size() > 1 ? rest[1] : "";
  if (command == "mock") return print_result(mock_result());
  if (command == "selftest") return print_result(logic_run({"--selftest"}));
  // The command came from rest[1], so begin() + 2 is within range; {"--logic", "run", "--top",
  // "5"} passes on {"--top", "5"}.
  if (command == "run")
    return print_result(logic_run(std::vector<std::string>(rest.begin() + 2, rest.end())));
  std::fputs("quorvel: unknown logic command\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  prepare_process();
  const PvParseResult parsed = pv_options_parse(argc, argv, kQuorvel, g_opts);
  // Both texts go out before the outcome is examined, so they appear even when parsing ends the
  // run.
  std::fputs(parsed.out.c_str(), stdout);
  std::fputs(parsed.err.c_str(), stderr);
  if (parsed.outcome == PvParseResult::kDone) return 0;
  if (parsed.outcome == PvParseResult::kFailed) return 2;
  g_theme = g_opts.theme;

  const std::vector<std::string>& rest = g_opts.rest;
  if (!rest.empty() && rest[0] == "--logic") return logic_command(rest);
  // A single leftover argument is enough to choose the console, even with a display.
  if (rest.empty() && std::getenv("DISPLAY")) return run_window();
  return print_result(logic_run(rest));
}
