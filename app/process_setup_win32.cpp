#include "process_setup.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

#include "utf16.h"

namespace {

// The arguments as UTF-8, for the whole run: argv points into them.
std::vector<std::string> g_utf8_args;
std::vector<char*> g_utf8_argv;

}  // namespace

// The report is exact, scriptable text: the same bytes as on Linux, with no
// CR added before each line feed. The C runtime's argv went through the ANSI
// code page, which loses what it cannot spell; the wide command line has
// every character, and as UTF-8 the arguments are the bytes a Linux shell
// would pass.
void prepare_process(int& argc, char**& argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wide) return;
  g_utf8_args.clear();
  for (int i = 0; i < n; ++i) g_utf8_args.push_back(pv_narrow(wide[i]));
  LocalFree(wide);
  g_utf8_argv.clear();
  for (std::string& a : g_utf8_args) g_utf8_argv.push_back(&a[0]);
  g_utf8_argv.push_back(nullptr);
  argc = n;
  argv = g_utf8_argv.data();
}
