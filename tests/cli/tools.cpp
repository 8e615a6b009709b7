#include "tools.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "program_runner.h"

namespace cli {

std::optional<std::string> tool(const char* name) {
  std::string path = resolve_program(name);
  if (access(path.c_str(), X_OK) == 0) return path;
  return std::nullopt;
}

Said shell(const std::string& command) {
  Said said;
  std::FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return said;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) said.text.append(buf, n);
  said.status = pclose(p);
  return said;
}

bool on_ci() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

}  // namespace cli
