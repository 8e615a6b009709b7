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

// The options of this run, filled at start-up; read by the window, the
// sampler and the screenshot code.
extern PvOptions g_opts;

// Consumes the common options of argv[1..argc-1] into `opts` and hands every
// other argument on in opts.rest. Returns 0 to go on, 1 when help, the version
// or the theme list was printed (exit 0), 2 after an error message (exit 2).
// `app_options` are the application's own long options ("--x=" admits
// prefixes); an empty `log_columns` means the application cannot log.
int pv_options_parse(int argc, const char* const* argv, const char* app_name,
                     const char* app_version, const char* app_help,
                     const std::vector<std::string>& app_options,
                     const std::vector<std::string>& log_columns, PvOptions& opts);

std::string pv_options_usage(const char* app_name, const char* app_help,
                             const std::vector<std::string>& log_columns);
