#include "fleet_options.h"

#include "option_words.h"

bool is_fleet_option(const std::string& arg) { return is_option(arg, "--proc-root"); }

bool parse_fleet_option(const std::vector<std::string>& args, size_t& i, FleetOptions& o, Result& r) {
  std::string value;
  if (!take_value(args, i, 11, value) || value.empty()) {
    r.err.push_back("quorvel: error: --proc-root needs a directory");
    r.code = 2;
    return false;
  }
  o.proc_root = value;
  return true;
}

const char kFleetHelp[] =
    "fleet:\n"
    "  --proc-root DIR        scan the process table mounted at DIR (default /proc)\n";
