// The libraries only "--listen" and "--trace" use are opened by the runs
// that use them. A library that cannot be loaded (here an empty file by its
// name first on the library path, as a failed upgrade leaves one) stops
// such a run with one line naming it and the loader's reason, and leaves
// every other run alone: were it linked, no run would start at all.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness.h"
#include "temp_dir.h"
#include "texts.h"
#include "tools.h"

namespace cli {
namespace {

using V = std::vector<std::string>;

TEST(Libraries, OneThatCannotBeLoadedStopsOnlyTheRunThatNeedsIt) {
  struct stat btf;
  const bool can_trace = build_can_trace() && geteuid() == 0 && stat("/sys/kernel/btf/vmlinux", &btf) == 0;
  const std::string self = std::to_string(getpid());
  const struct {
    bool built;
    std::string soname;
    V args;
    std::string option;
  } cases[] = {
      {has_endpoint(), QUORVEL_MHD_SONAME, {"--listen", "127.0.0.1:" + std::to_string(free_port())}, "--listen"},
      {can_trace, QUORVEL_LIBBPF_SONAME, {"--trace", self, "--for", "1"}, "--trace"},
      {can_trace, QUORVEL_LIBDW_SONAME, {"--trace", self, "--for", "1"}, "--trace"},
  };
  int tried = 0;
  for (const auto& c : cases) {
    if (!c.built) continue;
    ++tried;
    TempDir lib;
    write_file(lib / c.soname, "");
    const std::vector<EnvVar> env = {{"LD_LIBRARY_PATH", lib.path()}};
    Sandbox sb;
    const Outcome broken = sb.run(c.args, env);
    EXPECT_EQ(2, broken.code) << c.soname;
    EXPECT_EQ("", broken.out);
    EXPECT_EQ("quorvel: error: " + c.option + ": cannot load " + c.soname + ": " + (lib / c.soname) +
                  ": file too short\n",
              broken.err);
    const Outcome version = sb.run({"--version"}, env);
    EXPECT_EQ(0, version.code) << c.soname << ": " << version.err;
  }
  if (tried == 0) GTEST_SKIP() << "this build has neither --listen nor --trace, or cannot trace here";
}

}  // namespace
}  // namespace cli
