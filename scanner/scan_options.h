// The scanner's arguments, parsed once into one record.
#pragma once

#include <string>
#include <vector>

#include "fleet_options.h"
#include "leak_options.h"
#include "quorvel.h"

// How the report is written: the ranked table for people, or a text for
// scripts and monitoring.
enum class OutputFormat { kTable, kJson, kNdjson, kProm };

struct ScanOptions {
  int count = 10;  // rows to show; 0 or less shows the header only
  bool trend = false;  // compare every shown count with the previous run
  bool selftest = false;  // rewrite the trend cache and end with the selftest line
  std::string logging;  // the console's CSV log; empty: none
  double interval = 5.0;  // the log's sample interval; a run takes one sample
  int verbosity = 0;  // -1 quiet, 1 verbose
  OutputFormat format = OutputFormat::kTable;
  bool format_given = false;  // "--format" was on the command line
  std::string textfile;  // the prom text goes to this file instead; empty: none
  LeakOptions leak;  // filters, sort, kinds, watch, groups and the check
  FleetOptions fleet;  // the process table's root and the metrics endpoint
};

// The help lines of the output options, for every help text that lists them.
extern const char kScanOutputHelp[];

// Parses the scanner's arguments into `o`. False when the run ends here:
// `r` then holds the help or the version text, or the error with exit code 2.
bool parse_scan_options(const std::vector<std::string>& args, ScanOptions& o, Result& r);

// The "--verbose" diagnostic of the console options.
std::string verbose_options_line(const ScanOptions& o);
