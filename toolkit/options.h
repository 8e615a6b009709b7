// The command-line options every Pevra program shares, their parser and the
// usage text.
#pragma once

#include <string>
#include <vector>

struct PvTheme;

struct PvOptions {
  const PvTheme* theme = nullptr;  // a row of kPvThemes, null when none chosen
  int width = 0;  // 0: the window's own default
  int height = 0;
  bool fullscreen = false;
  std::string screenshot;  // PNG path; empty: none
  int verbosity = 0;  // -1 quiet, 1 verbose
  std::string logging;  // CSV path; empty: no logging
  double interval = 5.0;  // seconds between CSV samples
  std::string render_mode;  // empty: not given
  bool prerender = false;
  std::vector<std::string> rest;  // arguments for the application, in order
};

// The options of this run: written once by main from the parse, read by the
// window, the sampler and the screenshot code afterwards.
extern PvOptions g_opts;

// What the parser needs to know of the program it parses for.
struct PvApp {
  const char* name;
  const char* version;
  const char* help;  // the usage text's application line; null for none
  std::vector<std::string> options;  // its own long options ("--x=" admits prefixes)
  std::vector<std::string> log_columns;  // empty: the program cannot log
  const char* more_help = nullptr;  // lines after the common options' (each ends in "\n"); null for none
};

// What the parse decided, and the text that goes with it; the parser itself
// prints nothing.
struct PvParseResult {
  enum Outcome { kGoOn, kDone, kFailed };
  Outcome outcome = kGoOn;  // kDone ends the run with exit 0, kFailed with exit 2
  std::string out;  // for standard output: help, version, the theme list
  std::string err;  // for standard error: the message and what follows it
};

// Consumes the common options of argv[1..argc-1] into `opts` and hands every
// other argument on in opts.rest. PEVRA_THEME stands in for a missing
// "--theme".
PvParseResult pv_options_parse(int argc, const char* const* argv, const PvApp& app,
                               PvOptions& opts);

std::string pv_options_usage(const PvApp& app);
