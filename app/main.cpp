#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "options.h"
#include "pv_x11.h"
#include "quorvel.h"
#include "themes.h"
#include "window.h"

// The program name and the application arguments, as C strings.
static std::vector<const char*>& pv_rest() {
  static std::vector<const char*> rest;
  return rest;
}

static int logic_command(const std::vector<const char*>& rest) {
  const std::string command = rest.size() > 2 ? rest[2] : "";
  Result r;
  if (command == "mock") {
    r = mock_result();
  } else if (command == "selftest") {
    r = logic_run({"--selftest"});
  } else if (command == "run") {
    r = logic_run(std::vector<std::string>(rest.begin() + 3, rest.end()));
  } else {
    std::fputs("quorvel: unknown logic command\n", stderr);
    return 2;
  }
  print_result(r);
  return r.code;
}

int main(int argc, char** argv) {
#ifdef _WIN32
  // The report is exact, scriptable text: the same bytes as on Linux, with
  // no CR added before each line feed.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  XInitThreads();
  int parsed = pv_options_parse(
      argc, argv, "quorvel", "1.0.0",
      "app options: --logic --selftest --top --trend (common options come first; --logic ... is "
      "verbatim)",
      {"--logic", "--logic=", "--selftest", "--selftest=", "--top", "--top=", "--trend", "--trend="},
      {"allocated_fds"}, g_opts);
  if (parsed == 1) return 0;
  if (parsed == 2) return 2;
  g_theme = g_opts.theme;

  std::vector<const char*>& rest = pv_rest();
  rest.push_back(argv[0]);
  for (const std::string& a : g_opts.rest) rest.push_back(a.c_str());

  if (rest.size() > 1 && std::strcmp(rest[1], "--logic") == 0) return logic_command(rest);
  if (rest.size() == 1 && std::getenv("DISPLAY")) return run_window();
  Result r = logic_run(std::vector<std::string>(rest.begin() + 1, rest.end()));
  print_result(r);
  return r.code;
}
