// The options of a fleet: where the process table is mounted, and the
// address a Prometheus server scrapes. Parsed with the other application
// options, kept apart so the scan reads only its root.
#pragma once

#include <string>
#include <vector>

#include "quorvel.h"

struct FleetOptions {
  std::string proc_root;  // "--proc-root": the process table to scan; empty: the caller's
  std::string listen_host = "127.0.0.1";  // "--listen": the address, brackets of IPv6 removed
  int listen_port = 0;  // 1 to 65535; 0: no "--listen", one report and exit
};

// True when `arg` names one of the options above.
bool is_fleet_option(const std::string& arg);

// Takes the option at args[i] (and its value, moving `i` past it) into `o`.
// False with the error line and exit code 2 in `r`.
bool parse_fleet_option(const std::vector<std::string>& args, size_t& i, FleetOptions& o, Result& r);

// After the last argument: what goes with neither option ("--handles" with
// a root; for "--listen" a textfile, another format, a trend or a watch of
// its own, the check, one process's listing, a log). False with the error
// in `r`.
struct ScanOptions;
bool fleet_fits(const ScanOptions& o, Result& r);

// The help lines of these options, after the leak-hunting ones.
extern const char kFleetHelp[];
