// The manual page and the three completion files against the options the
// built program's help texts name.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "help_options.h"
#include "program_runner.h"
#include "themes.h"

namespace {

const std::string kDist = QUORVEL_DIST_DIR;

// The OPTIONS section as a reader sees its words: roff's escaped hyphens
// and font changes taken out.
std::string page_options() {
  // Option names are escaped in the source, so "\-\-theme" would not be found as "--theme" until
  // the replacements below have run.
  std::string page = read_text(kDist + "/quorvel.1");
  page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
  page = std::regex_replace(page, std::regex(R"(\\f[BIRP])"), "");
  const size_t begin = page.find("\n.SH OPTIONS\n");
  // Without the section the result is empty, which the calling test reports before it looks for
  // options.
  if (begin == std::string::npos) return "";
  // The search starts one character further on, because the heading at begin matches the pattern
  // itself. If OPTIONS is the last section, find returns npos, the length becomes huge and substr
  // stops at the end of the page.
  return page.substr(begin, page.find("\n.SH ", begin + 1) - begin);
}

TEST(ManPage, DescribesEveryOptionOfBothHelpTexts) {
  const std::string options = page_options();
  ASSERT_FALSE(options.empty()) << "no OPTIONS section";
  for (const std::string& option : all_help_options().options)
    EXPECT_TRUE(has_word(options, option)) << option;
  // The help's option list is not relied on for these commands, so they are named here by hand.
  for (const char* command : {"--logic mock", "--logic selftest", "--logic run"})
    EXPECT_TRUE(has_word(options, command)) << command;
}

TEST(ManPage, NamesTheProgramsVersion) {
  Outcome version = Sandbox().run({"--version"});
  ASSERT_EQ(version.code, 0);
  ASSERT_FALSE(version.out.empty());
  // Cuts the final newline. The check for empty output above must come first, as size() - 1 would
  // wrap around on an empty string.
  const std::string name_version = version.out.substr(0, version.out.size() - 1);
  const std::string page = read_text(kDist + "/quorvel.1");
  const std::string title = page.substr(0, page.find('\n'));
  // The quotes belong to the search text, so a longer version that merely starts with this one
  // does not match.
  EXPECT_NE(title.find('"' + name_version + '"'), std::string::npos) << title;
}

// One parameter set of the suite below; the function pointer lets a single test body serve files
// with different option syntax.
struct Shell {
  const char* name;
  const char* file;
  // How the file spells an option: fish says "-l theme" and "-s n".
  std::string (*spelling)(const std::string& option);
};

// GoogleTest finds this by argument type and prints the shell's name; otherwise it would dump the
// struct's bytes.
void PrintTo(const Shell& shell, std::ostream* os) { *os << shell.name; }

std::string as_written(const std::string& option) { return option; }
// Turns "--theme" into "-l theme" and "-n" into "-s n". The double dash is tested first because a
// long option starts with a single dash as well.
std::string fish_spelling(const std::string& option) {
  return option.rfind("--", 0) == 0 ? "-l " + option.substr(2) : "-s " + option.substr(1);
}

class Completion : public testing::TestWithParam<Shell> {};

// Searches the file's text without running a shell, so it shows that a word is present, not that
// it is offered in the right place.
TEST_P(Completion, OffersEveryOptionAndValueOfTheHelpTexts) {
  const std::string text = read_text(kDist + "/completion/" + GetParam().file);
  ASSERT_FALSE(text.empty());
  const HelpOptions help = all_help_options();
  for (const std::string& option : help.options)
    EXPECT_TRUE(has_word(text, GetParam().spelling(option))) << option;
  for (const auto& [option, values] : help.values)
    for (const std::string& value : values) EXPECT_TRUE(has_word(text, value)) << option << " " << value;
  for (const PvTheme& theme : kPvThemes) EXPECT_TRUE(has_word(text, theme.id)) << theme.id;
}

// The last argument names each case after its shell, giving test names that end in /bash, /zsh and
// /fish. GoogleTest requires such names to be unique and allows no hyphens or dots in them.
INSTANTIATE_TEST_SUITE_P(Shells, Completion,
                         testing::Values(Shell{"bash", "quorvel.bash", as_written},
                                         Shell{"zsh", "_quorvel", as_written},
                                         Shell{"fish", "quorvel.fish", fish_spelling}),
                         [](const testing::TestParamInfo<Shell>& info) { return info.param.name; });

}  // namespace
