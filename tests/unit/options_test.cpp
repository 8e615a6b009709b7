// What the common option parser stores and hands on. The texts it returns
// are checked on the built program by the command-line tests.
#include "options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "themes.h"

namespace {

// Runs argument lists through the shared option parser as a small fictitious program would, then
// checks the stored fields, the leftover arguments and the outcome. The options listed here belong
// to that program, so the parser must pass them on untouched. The outcome is 0 when the run may go
// on, 1 when an informational request such as help ends it, and 2 for an error. The theme also
// depends on an environment variable, which the fixture clears before each test. A last test
// checks the theme table itself.
const std::vector<std::string> kAppOptions = {"--logic", "--logic=", "--top", "--top="};

struct Parsed {
  int result;
  PvOptions opts;
  std::string out, err;
};

// Puts a program name in front, since the parser expects an argv whose first entry is not an
// option. The default column list is not empty because logging and the interval are refused for a
// program without columns.
Parsed parse(std::vector<const char*> args, std::vector<std::string> columns = {"allocated_fds"}) {
  args.insert(args.begin(), "prog");
  Parsed p;
  const PvApp app{"prog", "2.0", nullptr, kAppOptions, columns};
  const PvParseResult r = pv_options_parse(static_cast<int>(args.size()), args.data(), app, p.opts);
  p.result = r.outcome;
  p.out = r.out;
  p.err = r.err;
  return p;
}

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment belongs to the whole process, so a theme set by the shell or by an earlier
    // test would otherwise decide the results here.
    unsetenv("PEVRA_THEME");
  }
};

TEST_F(OptionsTest, StoresValuesAndHandsOnTheRestInOrder) {
  Parsed p = parse({"-n", "3", "--geometry=1024x768", "word", "--fullscreen", "--screenshot", "s.png",
                    "--logging=log.csv", "--interval", "2.5", "--quiet", "--top=5", "-x"});
  ASSERT_EQ(p.result, 0) << p.err;
  EXPECT_EQ(p.opts.width, 1024);
  EXPECT_EQ(p.opts.height, 768);
  EXPECT_TRUE(p.opts.fullscreen);
  EXPECT_EQ(p.opts.screenshot, "s.png");
  EXPECT_EQ(p.opts.logging, "log.csv");
  EXPECT_EQ(p.opts.interval, 2.5);
  EXPECT_EQ(p.opts.verbosity, -1);
  // Unknown options, their values and plain words keep their relative order once the recognised
  // options between them are taken out.
  EXPECT_EQ(p.opts.rest, (std::vector<std::string>{"-n", "3", "word", "--top=5", "-x"}));
  EXPECT_EQ(p.out + p.err, "");
}

TEST_F(OptionsTest, EverythingFromLogicOnIsVerbatim) {
  // Before --logic an option is still consumed, so --verbose is stored; after it even --help and
  // the unknown --bogus are plain text, and the outcome stays 0.
  Parsed p = parse({"--verbose", "--logic", "run", "--help", "--theme", "--bogus"});
  ASSERT_EQ(p.result, 0);
  EXPECT_EQ(p.opts.verbosity, 1);
  EXPECT_EQ(p.opts.rest, (std::vector<std::string>{"--logic", "run", "--help", "--theme", "--bogus"}));
}

TEST_F(OptionsTest, GeometryBounds) {
  // The limits are inclusive: 200x150 and 7680x4320 pass, while one less on either lower side or
  // 7681 in width fails. The whole text must match, so a trailing x or space is refused.
  for (const char* ok : {"200x150", "7680x4320"}) EXPECT_EQ(parse({"--geometry", ok}).result, 0) << ok;
  for (const char* bad : {"199x150", "200x149", "7681x600", "800x600x", "800", "", "x600", "800x600 "})
    EXPECT_EQ(parse({"--geometry", bad}).result, 2) << bad;
}

TEST_F(OptionsTest, IntervalAcceptsPositiveNumbersAndInfinity) {
  EXPECT_TRUE(std::isinf(parse({"--interval=inf"}).opts.interval));
  EXPECT_EQ(parse({"--interval=1e-3"}).opts.interval, 1e-3);
  // Zero, negative values and nan are no usable interval, and 5s shows that nothing may follow the
  // number.
  for (const char* bad : {"0", "-1", "5s", "nan", ""})
    EXPECT_EQ(parse({"--interval", bad}).result, 2) << bad;
  EXPECT_EQ(parse({"--interval", "5"}, {}).result, 2);  // an app without log columns
  EXPECT_EQ(parse({"--logging", "x.csv"}, {}).result, 2);
}

TEST_F(OptionsTest, ThemeFromCommandLineWinsOverEnvironment) {
  setenv("PEVRA_THEME", "dracula", 1);
  Parsed p = parse({"--theme", "nord"});
  ASSERT_EQ(p.result, 0);
  ASSERT_NE(p.opts.theme, nullptr);
  EXPECT_STREQ(p.opts.theme->id, "nord");
  // Comparing pointers shows that both spellings lead to the same catalogue entry, not merely to
  // equal names.
  EXPECT_EQ(parse({"--theme=nord"}).opts.theme, p.opts.theme);

  Parsed from_env = parse({});
  ASSERT_NE(from_env.opts.theme, nullptr);
  EXPECT_STREQ(from_env.opts.theme->id, "dracula");
}

TEST_F(OptionsTest, ThemeNamesAreExact) {
  // A single-dash word such as -x is taken as the theme's value and reported as unknown.
  for (const char* bad : {"dark", "Nord", "", "-x"}) {
    Parsed p = parse({"--theme", bad});
    EXPECT_EQ(p.result, 2) << bad;
    EXPECT_EQ(p.opts.theme, nullptr);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // and leaves room for further text after the first line.
    EXPECT_EQ(p.err.rfind(std::string("error: unknown theme '") + bad + "'\n", 0), 0u) << p.err;
  }
  // An empty variable counts as unset, but an unknown name in it fails the run even though no
  // theme option was given.
  setenv("PEVRA_THEME", "", 1);
  EXPECT_EQ(parse({}).result, 0);
  setenv("PEVRA_THEME", "nope", 1);
  EXPECT_EQ(parse({"-n", "1"}).result, 2);
}

TEST_F(OptionsTest, FirstDecisiveArgumentWins) {
  // Arguments are judged from left to right: help ends parsing before the bad geometry is seen,
  // and in the opposite order the error comes first.
  EXPECT_EQ(parse({"--help", "--geometry", "1x1"}).result, 1);
  EXPECT_EQ(parse({"--geometry", "1x1", "--help"}).result, 2);
  EXPECT_EQ(parse({"--theme", "--geometry", "1x1"}).result, 1);  // bare --theme lists
  EXPECT_EQ(parse({"--version"}).out, "prog 2.0\n");
}

// The mode named prerender and the --prerender switch are stored separately, so choosing the mode
// leaves the flag false, and the switch can accompany another mode.
TEST_F(OptionsTest, RenderModeIsStoredForTheWindow) {
  struct Case {
    std::vector<const char*> args;
    const char* mode;
    bool prerender;
  } cases[] = {
      {{"--render-mode", "immediate"}, "immediate", false},
      {{"--render-mode=dirty"}, "dirty", false},
      {{"--render-mode", "prerender"}, "prerender", false},
      {{"--render-mode", "immediate", "--prerender"}, "immediate", true},
      {{}, "", false},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.args);
    ASSERT_EQ(p.result, 0);
    EXPECT_EQ(p.opts.render_mode, c.mode);
    EXPECT_EQ(p.opts.prerender, c.prerender);
  }
  for (const char* bad : {"fast", "Dirty", ""}) EXPECT_EQ(parse({"--render-mode", bad}).result, 2);
}

TEST(ThemeCatalogue, TwelveRowsInOrder) {
  const char* ids[] = {"github-dark", "one-dark", "dracula", "monokai", "tokyo-night",
                       "catppuccin-mocha", "nord", "solarized-dark", "gruvbox-dark",
                       "github-light", "catppuccin-latte", "solarized-light"};
  for (size_t i = 0; i < kPvThemeCount; ++i) {
    EXPECT_STREQ(kPvThemes[i].id, ids[i]);
    // The dark themes fill indexes 0 to 8 and the light ones follow.
    EXPECT_EQ(kPvThemes[i].dark, i < 9) << ids[i];
  }
  const PvTheme* latte = pv_find_theme("catppuccin-latte");
  ASSERT_NE(latte, nullptr);
  EXPECT_EQ(latte->accent.r, 0x88);
  EXPECT_EQ(latte->accent.g, 0x39);
  EXPECT_EQ(latte->accent.b, 0xef);
  EXPECT_EQ(latte->palette[6].r, 0xfe);
  EXPECT_EQ(latte->palette[6].b, 0x0b);
}

}  // namespace
