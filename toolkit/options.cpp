#include "options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "design.h"
#include "render_mode.h"
#include "themes.h"

PvOptions g_opts;

std::string pv_options_usage(const char* app_name, const char* app_help,
                             const std::vector<std::string>& log_columns) {
  std::string u = std::string("usage: ") + app_name + " [common options] [app options]\n";
  if (app_help && *app_help) u += std::string(app_help) + "\n";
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
  if (log_columns.empty()) {
    u +=
        "  --logging/--interval   not supported by this app: one-shot file/content\n"
        "operation, no sampled state (see README)\n";
  } else {
    u += "  --logging FILE.csv     CSV log (append; header timestamp,app,event";
    for (const std::string& column : log_columns) u += "," + column;
    u += ")\n";
    u += "  --interval SECONDS     logging sample interval (default 5, must be > 0)\n";
  }
  return u;
}

namespace {

enum { kGoOn = 0, kDone = 1, kFailed = 2 };

void list_themes(FILE* out) {
  std::fputs("Available themes (--theme <name> or PEVRA_THEME=<name>):\n", out);
  for (const PvTheme& theme : kPvThemes)
    std::fprintf(out, "  %-20s %s (%s)\n", theme.id, theme.description,
                 theme.dark ? "dark" : "light");
}

bool starts_with(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// The argument is `name` itself or `name=...`.
bool is_option(const char* arg, const char* name) {
  size_t n = std::strlen(name);
  return std::strncmp(arg, name, n) == 0 && (arg[n] == '\0' || arg[n] == '=');
}

bool is_app_option(const std::string& arg, const std::vector<std::string>& app_options) {
  for (const std::string& known : app_options) {
    if (arg == known) return true;
    if (!known.empty() && known.back() == '=' && arg.compare(0, known.size(), known) == 0)
      return true;
  }
  return false;
}

bool valid_geometry(const std::string& value, int& width, int& height) {
  char trailing;
  if (std::sscanf(value.c_str(), "%dx%d%c", &width, &height, &trailing) != 2) return false;
  return width >= 200 && width <= 7680 && height >= 150 && height <= 4320;
}

// The common option parser walks argv once; `i` is the current index.
struct Parser {
  int argc;
  const char* const* argv;
  const char* app_name;
  const char* app_help;
  const std::vector<std::string>& log_columns;
  PvOptions& opts;
  int i = 1;

  int fail(const std::string& message) const {
    std::fprintf(stderr, "error: %s\n%s", message.c_str(),
                 pv_options_usage(app_name, app_help, log_columns).c_str());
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

  int select_theme(const char* name) {
    if (const PvTheme* theme = pv_find_theme(name)) {
      opts.theme = theme;
      pv_theme_active_ref() = theme;
      return kGoOn;
    }
    opts.theme = nullptr;
    std::fprintf(stderr, "error: unknown theme '%s'\n", name);
    list_themes(stderr);
    return kFailed;
  }

  int theme_option() {
    const char* arg = argv[i];
    if (arg[7] == '=') return select_theme(arg + 8);
    if (i + 1 >= argc || starts_with(argv[i + 1], "--")) {
      list_themes(stdout);
      return kDone;
    }
    return select_theme(argv[++i]);
  }

  int geometry_option() {
    std::string value;
    if (!take_value(value)) return fail("--geometry needs WxH");
    if (!valid_geometry(value, opts.width, opts.height))
      return fail("invalid --geometry '" + value + "' (want WxH, 200x150..7680x4320)");
    return kGoOn;
  }

  int interval_option() {
    if (log_columns.empty())
      return fail("--interval not supported by this app (logging is N/A, see README)");
    std::string value;
    if (!take_value(value)) return fail("--interval needs seconds");
    char* end = nullptr;
    opts.interval = std::strtod(value.c_str(), &end);
    // NaN fails the comparison; infinity is a valid (if long) interval.
    if (*end != '\0' || !(opts.interval > 0))
      return fail("invalid --interval '" + value + "' (must be a number > 0)");
    return kGoOn;
  }

  int render_mode_option() {
    std::string value;
    if (!take_value(value) || value.empty())
      return fail("--render-mode needs immediate|dirty|retained");
    if (value != "immediate" && value != "dirty" && value != "retained" && value != "prerender")
      return fail("invalid --render-mode '" + value + "' (want immediate|dirty|retained)");
    opts.render_mode = value;
    return kGoOn;
  }

  // A path-valued option: "--screenshot" or "--logging".
  int file_option(std::string& field, const char* missing) {
    if (!take_value(field) || field.empty()) return fail(missing);
    return kGoOn;
  }

  int one(const std::vector<std::string>& app_options, const char* app_version) {
    const char* arg = argv[i];
    if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
      std::fputs(pv_options_usage(app_name, app_help, log_columns).c_str(), stdout);
      return kDone;
    }
    if (!std::strcmp(arg, "--version")) {
      std::printf("%s %s\n", app_name, app_version);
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
      if (log_columns.empty()) return fail("--logging not supported by this app");
      return file_option(opts.logging, "--logging needs a file");
    }
    if (is_option(arg, "--interval")) return interval_option();
    if (!std::strcmp(arg, "--prerender")) {
      opts.prerender = true;
      return kGoOn;
    }
    if (is_option(arg, "--render-mode")) return render_mode_option();
    if (starts_with(arg, "--") && !is_app_option(arg, app_options))
      return fail(std::string("unknown option ") + arg);
    opts.rest.emplace_back(arg);
    return kGoOn;
  }
};

}  // namespace

int pv_options_parse(int argc, const char* const* argv, const char* app_name,
                     const char* app_version, const char* app_help,
                     const std::vector<std::string>& app_options,
                     const std::vector<std::string>& log_columns, PvOptions& opts) {
  Parser p{argc, argv, app_name, app_help, log_columns, opts};
  for (; p.i < argc; ++p.i) {
    if (!std::strcmp(argv[p.i], "--logic")) {
      // Everything from here on belongs to the hidden command, verbatim.
      opts.rest.insert(opts.rest.end(), argv + p.i, argv + argc);
      break;
    }
    if (int r = p.one(app_options, app_version)) return r;
  }

  const char* env_theme = std::getenv("PEVRA_THEME");
  if (!opts.theme && env_theme && *env_theme) {
    if (int r = p.select_theme(env_theme)) return r;
  }
  xf::apply_render_options(opts.render_mode, opts.prerender);
  pv_apply_design(opts.theme);
  return kGoOn;
}
