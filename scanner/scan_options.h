// The scanner's arguments, parsed once into one record.
#pragma once

#include <string>
#include <vector>

#include "fleet_options.h"
#include "leak_options.h"
#include "output_formats.h"
#include "quorvel.h"

struct ScanOptions {
  int count = 10;  // rows to show; 0 or less shows the header only
  bool trend = false;  // compare every shown count with the previous run
  bool selftest = false;  // rewrite the trend cache and end with the selftest line
  std::string logging;  // the console's CSV log; empty: none
  double interval = 5.0;  // the log's sample interval; a run takes one sample
  int verbosity = 0;  // -1 quiet, 1 verbose
  bool tell_unseen = false;  // the common "--verbose": say what the scan could not see
  OutputFormat format = OutputFormat::kTable;
  bool format_given = false;  // "--format" was on the command line
  std::string textfile;  // the prom text goes to this file instead; empty: none
  LeakOptions leak;  // filters, sort, kinds, watch, groups and the check
  FleetOptions fleet;  // the process table's root and the metrics endpoint
  std::string command;  // "quorvel" and the arguments, for a watch's first line
};

// The help lines of the output options, for every help text that lists them.
std::string scan_output_help();

// Parses the scanner's arguments into `o`. False when the run ends here:
// `r` then holds the help or the version text, or the error with exit code 2.
bool parse_scan_options(const std::vector<std::string>& args, ScanOptions& o, Result& r);

// The format the report is written in: prom for the textfile, else the
// one "--format" named.
OutputFormat report_format(const ScanOptions& o);

// The "--verbose" diagnostic of the console options.
std::string verbose_options_line(const ScanOptions& o);
