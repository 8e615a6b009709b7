/*
 * Decides which kind of run the command line asks for and returns its exit code. quorvel_main
 * prepares the process, then parses the common options into g_opts; a parse that ends there is
 * printed at once. What is left in g_opts.rest picks a logic command, the window or the console
 * path, which itself chooses between the metrics server and a printed scan.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "check.h"
#include "metrics_server.h"
#include "options.h"
#include "quorvel_main.h"
#include "process_setup.h"
#include "quorvel.h"
#include "scan_options.h"
#include "std_output.h"
#include "themes.h"
#include "trace.h"
#include "window.h"

namespace {

// The lines after the common options', in the order the scanner's help has them.
const std::string kScanMoreHelp = scan_output_help() + kLeakHelp + kTraceHelp + kFleetHelp + kRateHelp;

// Must stay below kScanMoreHelp: objects of one file are initialised in order of definition, and
// c_str() reads that string. Each option is listed bare and with "=".
const PvApp kQuorvel = {
    "quorvel",
    QUORVEL_VERSION,
    "app options: --logic --selftest --top --trend (common options come first; --logic ... is "
    "verbatim)",
    {"--logic", "--logic=", "--selftest", "--selftest=", "--top", "--top=", "--trend", "--trend=",
     "--format", "--format=", "--textfile", "--textfile=", "--sort", "--sort=", "--types", "--types=",
     "--fds", "--fds=", "--watch", "--watch=", "--count", "--count=", "--group-by", "--group-by=",
     "--check", "--check=", "--warn", "--warn=", "--crit", "--crit=", "--handles", "--handles=",
     "--trace", "--trace=", "--for", "--for=", "--output", "--output=", "--cmdline", "--cmdline=", "--summary",
     "--summary=", "--deleted", "--deleted=", "--proc-root", "--proc-root=", "--listen", "--listen=", "--eta-warn",
     "--eta-warn=", "--eta-crit", "--eta-crit=", "--diff", "--diff="},
    {"allocated_fds"},
    kScanMoreHelp.c_str(),
};

// The console run of the application arguments, or the metrics endpoint
// where they ask for one.
int console_main(const std::vector<std::string>& args, const char* proc_root, int verbosity = 0) {
  Result r;
  ScanOptions o;
  // This parse only looks for a listen port. When it fails or finds none, `r` is dropped and
  // logic_run_at gets the same arguments.
  if (parse_scan_options(args, o, r) && o.fleet.listen_port) return serve_metrics(o, proc_root);
  return print_result(logic_run_at(args, proc_root, verbosity));
}

// `rest` begins with "--logic"; the command follows it.
int logic_command(const std::vector<std::string>& rest, const char* proc_root) {
  const std::string command = rest.size() > 1 ? rest[1] : "";
  if (command == "mock") return print_result(mock_result());
  if (command == "selftest") return print_result(logic_run_at({"--selftest"}, proc_root));
  // A command that matched means rest has at least two entries, so begin() + 2 is at most end(); a
  // bare "--logic" gives an empty command and exit code 2.
  if (command == "run") return console_main(std::vector<std::string>(rest.begin() + 2, rest.end()), proc_root);
  Result unknown;
  unknown.err.push_back("quorvel: unknown logic command");
  unknown.code = 2;
  return print_result(unknown);
}

}  // namespace

int quorvel_main(int argc, char** argv, const char* proc_root) {
  prepare_process(argc, argv);
  // A second call in the same process must not inherit the options of the first.
  g_opts = PvOptions{};
  const PvParseResult parsed = pv_options_parse(argc, argv, kQuorvel, g_opts);
  if (parsed.outcome == PvParseResult::kFailed && check_asked(std::vector<std::string>(argv + 1, argv + argc))) {
    // The first line of the complaint is the reason; the usage after it
    // stays on standard error.
    Result failed;
    // Without a line feed, find gives npos and substr keeps the whole text.
    failed.err.push_back(parsed.err.substr(0, parsed.err.find('\n')));
    const Result unknown = check_unknown_after(failed);
    return pv_print("quorvel", unknown.out, parsed.err, unknown.code);
  }
  if (parsed.outcome != PvParseResult::kGoOn)
    return pv_print("quorvel", parsed.out, parsed.err,
                    parsed.outcome == PvParseResult::kDone ? 0 : 2);
  g_theme = g_opts.theme;

  const std::vector<std::string>& rest = g_opts.rest;
  if (!rest.empty() && rest[0] == "--logic") return logic_command(rest, proc_root);
  // DISPLAY counts as set even when its value is empty.
  if (rest.empty() && std::getenv("DISPLAY")) return run_window(kQuorvel, proc_root);
  return console_main(rest, proc_root, g_opts.verbosity);
}
