// The bash completion function driven as bash drives it: the words of the
// command line in COMP_WORDS, the one under the cursor in COMP_CWORD, the
// candidates read back from COMPREPLY.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "help_options.h"
#include "program_runner.h"
#include "temp_dir.h"
#include "themes.h"

namespace {

using Words = std::vector<std::string>;
using Candidates = std::set<std::string>;

// The candidates for the last of `words` (words[0] is "quorvel").
Candidates complete(const Words& words) {
  // The first argument is the completion file; after the shift only the command line's words
  // remain, and the last of them is the one being completed. For "quorvel --th" COMP_CWORD is 1
  // and the function receives the command, "--th" and "quorvel", as bash would pass them. An empty
  // COMPREPLY still prints one blank line.
  static const char* const kDriver =
      "source \"$1\" || exit 1; shift\n"
      "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1))\n"
      "COMP_LINE=\"$*\"; COMP_POINT=${#COMP_LINE}\n"
      "_quorvel quorvel \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD - 1]}\"\n"
      "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  // The word "bash" after the script becomes $0, so the file's path lands in $1. The two options
  // keep startup files from changing the result.
  std::vector<std::string> argv = {"/bin/bash", "--norc", "--noprofile", "-c", kDriver, "bash",
                                   std::string(QUORVEL_DIST_DIR) + "/completion/quorvel.bash"};
  argv.insert(argv.end(), words.begin(), words.end());
  TempDir cwd;
  // PATH is the only variable handed over, and the working directory is a temporary one, so the
  // developer's own settings and files do not show up as candidates.
  Outcome o = RunningProcess(argv, {"PATH=/usr/bin:/bin"}, cwd.path()).finish(std::chrono::seconds(20));
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err, "");
  Candidates found;
  // Blank lines are dropped so that no candidates means an empty set. A set also means that order
  // and repeats go unchecked.
  std::istringstream lines(o.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) found.insert(line);
  return found;
}

// Read from the program's theme table, so a new theme is expected from the completion without an
// edit here.
Candidates themes() {
  Candidates ids;
  for (const PvTheme& theme : kPvThemes) ids.insert(theme.id);
  return ids;
}

TEST(BashCompletion, CompletesOptionsThemesAndCommands) {
  struct Case {
    Words words;
    Candidates expected;
  };
  // Bash splits words at "=", so "--theme=catppuccin-" arrives as three words, and a lone "=" at
  // the end stands for a value not yet begun. A word starting with a dash after "--theme" gets
  // options instead, since the theme name may be left out.
  const Case cases[] = {
      {{"quorvel", "--th"}, {"--theme"}},
      {{"quorvel", "--theme", ""}, themes()},
      {{"quorvel", "--theme", "=", "catppuccin-"}, {"catppuccin-mocha", "catppuccin-latte"}},
      {{"quorvel", "--verbose", "--theme", "="}, themes()},
      {{"quorvel", "--theme", "--ver"}, {"--verbose", "--version"}},
      {{"quorvel", "--logic", ""}, {"mock", "selftest", "run"}},
      // The scanner refuses the window's options.
      {{"quorvel", "--logic", "run", "--th"}, {}},
      {{"quorvel", "--logic", "mock", ""}, {}},
      {{"quorvel", "-n", ""}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(complete(c.words), c.expected) << testing::PrintToString(c.words);
}

// Before "--logic" the options of the program's help, after "--logic run"
// those of the scanner's.
TEST(BashCompletion, OffersEveryOptionAndTheValuesItsHelpLineNames) {
  const struct {
    Words help;
    Words before;
  } places[] = {{{"--help"}, {"quorvel"}}, {{"--logic", "run", "--help"}, {"quorvel", "--logic", "run"}}};
  for (const auto& place : places) {
    const HelpOptions help = help_options(place.help);
    // Takes its words by copy because it puts the words of the place in front of them: "-n"
    // becomes "quorvel --logic run -n" in the second place.
    auto after = [&](Words words) {
      words.insert(words.begin(), place.before.begin(), place.before.end());
      return complete(words);
    };
    // A fully typed option must offer itself; counting it lets other candidates with the same
    // beginning stand beside it. Values are compared as a whole set, so an extra one fails too.
    for (const std::string& option : help.options)
      EXPECT_EQ(after({option}).count(option), 1u) << place.help[0] << " " << option;
    for (const auto& [option, values] : help.values) EXPECT_EQ(after({option, ""}), values) << option;
  }
}

TEST(BashCompletion, CompletesProcessesUsersAndFiles) {
  // The test's own process is certain to exist while bash looks for it.
  const std::string self = std::to_string(getpid());
  EXPECT_EQ(complete({"quorvel", "--fds", self}).count(self), 1u);
  // In a comma list only the last part is completed, and the candidate must repeat the parts
  // before it or bash would erase them.
  EXPECT_EQ(complete({"quorvel", "-p", "1," + self}).count("1," + self), 1u);
  // The exact comparison needs a machine where root is the only user name starting with "roo".
  EXPECT_EQ(complete({"quorvel", "-u", "root,roo"}), Candidates{"root,root"});
  TempDir dir;
  // The temporary stream closes at the end of the statement, so the file is there before bash
  // runs.
  std::ofstream(dir / "report.prom") << "";
  for (const char* option : {"--textfile", "--logging", "--screenshot"})
    EXPECT_EQ(complete({"quorvel", option, dir / "rep"}), Candidates{dir / "report.prom"}) << option;
}

}  // namespace
