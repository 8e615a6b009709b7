/*
 * Turns argv into a PvOptions and a verdict. pv_options_parse steps a Parser along the arguments;
 * Parser::one recognises the common options and leaves the rest in opts.rest. Each handler returns
 * an Outcome, and anything but kGoOn ends the walk at that argument, with the text for standard
 * output or standard error already placed in the result. The theme variable in the environment is
 * consulted last, after the command line. The usage text depends on the PvApp, whose log_columns
 * decide whether logging is offered.
 */
#include "options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "themes.h"

PvOptions g_opts;

std::string pv_options_usage(const PvApp& app) {
  std::string u = std::string("usage: ") + app.name + " [common options] [app options]\n";
  if (app.help && *app.help) u += std::string(app.help) + "\n";
  u +=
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
      "  --prerender            retained + warm caches on first frame\n";
  // Without log columns the parser refuses both options, and the usage text says so.
  if (app.log_columns.empty()) {
    u +=
        "  --logging/--interval   not supported by this app: one-shot file/content\n"
        "operation, no sampled state (see README)\n";
  } else {
    u += "  --logging FILE.csv     CSV log (append; header timestamp,app,event";
    for (const std::string& column : app.log_columns) u += "," + column;
    u += ")\n";
    u += "  --interval SECONDS     logging sample interval (default 5, must be > 0)\n";
  }
  if (app.more_help) u += app.more_help;
  return u;
}

namespace {

using Outcome = PvParseResult::Outcome;
constexpr Outcome kGoOn = PvParseResult::kGoOn;
constexpr Outcome kDone = PvParseResult::kDone;
constexpr Outcome kFailed = PvParseResult::kFailed;

std::string theme_list() {
  std::string list = "Available themes (--theme <name> or PEVRA_THEME=<name>):\n";
  for (const PvTheme& theme : kPvThemes) {
    char line[256];
    std::snprintf(line, sizeof line, "  %-20s %s (%s)\n", theme.id, theme.description,
                  theme.dark ? "dark" : "light");
    list += line;
  }
  return list;
}

bool starts_with(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// The argument is `name` itself or `name=...`.
bool is_option(const char* arg, const char* name) {
  size_t n = std::strlen(name);
  // The character after the name decides: "--theme" and "--theme=x" match, "--themes" does not.
  return std::strncmp(arg, name, n) == 0 && (arg[n] == '\0' || arg[n] == '=');
}

bool is_app_option(const char* arg, const std::vector<std::string>& app_options) {
  for (const std::string& known : app_options) {
    if (arg == known) return true;
    // An entry "--x=" accepts "--x=5" as well as "--x=" itself, but not a bare "--x".
    if (!known.empty() && known.back() == '=' && std::strncmp(arg, known.c_str(), known.size()) == 0)
      return true;
  }
  return false;
}

bool valid_geometry(const std::string& value, int& width, int& height) {
  char trailing;
  // The %c catches trailing text: "800x600" converts two items, "800x600a" three and "800x" one,
  // so only an exact pair passes. Both numbers are stored before the range check, so a refused
  // size still changes them.
  if (std::sscanf(value.c_str(), "%dx%d%c", &width, &height, &trailing) != 2) return false;
  return width >= 200 && width <= 7680 && height >= 150 && height <= 4320;
}

// The common option parser walks argv once; `i` is the current index.
struct Parser {
  int argc;
  const char* const* argv;
  const PvApp& app;
  PvOptions& opts;
  PvParseResult& result;
  // Handlers that take the next argument leave i on it, and the loop's increment then steps past
  // it.
  int i = 1;

  // Messages made here are followed by the full usage text; select_theme builds its own, with the
  // theme list instead.
  Outcome fail(const std::string& message) const {
    result.err = "error: " + message + "\n" + pv_options_usage(app);
    return kFailed;
  }

  // After "=" when the argument has one, else the next argument (consumed,
  // whatever it looks like).
  bool take_value(std::string& value) {
    if (const char* eq = std::strchr(argv[i], '=')) {
      value = eq + 1;
      return true;
    }
    if (i + 1 < argc) {
      value = argv[++i];
      return true;
    }
    return false;
  }

  Outcome select_theme(const char* name) {
    if (const PvTheme* theme = pv_find_theme(name)) {
      opts.theme = theme;
      return kGoOn;
    }
    opts.theme = nullptr;
    result.err = std::string("error: unknown theme '") + name + "'\n" + theme_list();
    return kFailed;
  }

  Outcome theme_option() {
    const char* arg = argv[i];
    // "--theme" is seven characters, and is_option has made sure that index 7 holds "=" or the
    // terminator.
    if (arg[7] == '=') return select_theme(arg + 8);
    // Unlike in take_value, a following "--..." is not taken as the value: "--theme --verbose"
    // returns the list and ends the run. A word with a single dash is still looked up as a name.
    if (i + 1 >= argc || starts_with(argv[i + 1], "--")) {
      result.out = theme_list();
      return kDone;
    }
    return select_theme(argv[++i]);
  }

  Outcome geometry_option() {
    std::string value;
    if (!take_value(value)) return fail("--geometry needs WxH");
    if (!valid_geometry(value, opts.width, opts.height))
      return fail("invalid --geometry '" + value + "' (want WxH, 200x150..7680x4320)");
    return kGoOn;
  }

  Outcome interval_option() {
    if (app.log_columns.empty())
      return fail("--interval not supported by this app (logging is N/A, see README)");
    std::string value;
    if (!take_value(value)) return fail("--interval needs seconds");
    char* end = nullptr;
    // strtod leaves end at the first character it cannot use: "5s" stops at "s" and is refused. An
    // empty value passes the end test but yields 0, which the comparison refuses.
    opts.interval = std::strtod(value.c_str(), &end);
    // NaN fails the comparison; infinity is a valid (if long) interval.
    if (*end != '\0' || !(opts.interval > 0))
      return fail("invalid --interval '" + value + "' (must be a number > 0)");
    return kGoOn;
  }

  Outcome render_mode_option() {
    std::string value;
    if (!take_value(value) || value.empty())
      return fail("--render-mode needs immediate|dirty|retained");
    if (value != "immediate" && value != "dirty" && value != "retained" && value != "prerender")
      return fail("invalid --render-mode '" + value + "' (want immediate|dirty|retained)");
    opts.render_mode = value;
    return kGoOn;
  }

  // A path-valued option: "--screenshot" or "--logging".
  Outcome file_option(std::string& field, const char* missing) {
    // The value goes straight into the field, so when an option is repeated the last one wins;
    // "--logging=" is refused as empty.
    if (!take_value(field) || field.empty()) return fail(missing);
    return kGoOn;
  }

  // Handles the argument at i and any value it consumes. Common options are tested before the
  // application's, so an application option of the same name would not reach opts.rest.
  Outcome one() {
    const char* arg = argv[i];
    if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
      result.out = pv_options_usage(app);
      return kDone;
    }
    if (!std::strcmp(arg, "--version")) {
      result.out = std::string(app.name) + " " + app.version + "\n";
      return kDone;
    }
    if (is_option(arg, "--theme")) return theme_option();
    if (is_option(arg, "--geometry")) return geometry_option();
    if (!std::strcmp(arg, "--fullscreen")) {
      opts.fullscreen = true;
      return kGoOn;
    }
    if (is_option(arg, "--screenshot"))
      return file_option(opts.screenshot, "--screenshot needs a file");
    if (!std::strcmp(arg, "--verbose")) {
      opts.verbosity = 1;
      return kGoOn;
    }
    if (!std::strcmp(arg, "--quiet")) {
      opts.verbosity = -1;
      return kGoOn;
    }
    if (is_option(arg, "--logging")) {
      if (app.log_columns.empty()) return fail("--logging not supported by this app");
      return file_option(opts.logging, "--logging needs a file");
    }
    if (is_option(arg, "--interval")) return interval_option();
    if (!std::strcmp(arg, "--prerender")) {
      opts.prerender = true;
      return kGoOn;
    }
    if (is_option(arg, "--render-mode")) return render_mode_option();
    // Plain words and single-dash arguments pass through unchecked; one that starts with "--" must
    // be declared by the application.
    if (starts_with(arg, "--") && !is_app_option(arg, app.options))
      return fail(std::string("unknown option ") + arg);
    opts.rest.emplace_back(arg);
    return kGoOn;
  }
};

}  // namespace

PvParseResult pv_options_parse(int argc, const char* const* argv, const PvApp& app,
                               PvOptions& opts) {
  PvParseResult result;
  Parser p{argc, argv, app, opts, result};
  for (; p.i < argc; ++p.i) {
    // Tested before one(), which would refuse it unless the application declared it. A "--logic"
    // already consumed as a value is not seen here: "--screenshot --logic" names a file.
    if (!std::strcmp(argv[p.i], "--logic")) {
      // Everything from here on belongs to the hidden command, verbatim.
      opts.rest.insert(opts.rest.end(), argv + p.i, argv + argc);
      break;
    }
    if ((result.outcome = p.one()) != kGoOn) return result;
  }

  const char* env_theme = std::getenv("PEVRA_THEME");
  // A theme already in opts.theme makes the environment irrelevant; otherwise an unknown name
  // there fails the whole parse. An empty variable counts as unset.
  if (!opts.theme && env_theme && *env_theme) result.outcome = p.select_theme(env_theme);
  return result;
}
