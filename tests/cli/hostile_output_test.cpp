// Names and targets chosen to attack a terminal (escape sequences, C1
// controls raw and as UTF-8, broken UTF-8, carriage returns) through every
// output: whatever a process or a file holds, no control byte but the line
// feed and no C1 control reaches standard output or standard error, every
// byte there is UTF-8, and every format still reads as what it is.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cwchar>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "temp_dir.h"
#include "tools.h"

namespace cli {
namespace {

using V = std::vector<std::string>;

// At most 15 bytes each, the kernel's limit for a name.
const char* const kHostileNames[] = {
    "ho\x1b[2J\x07z",            // clear the screen, ring the bell
    "ho\x9b" "31m\r\x7f",        // a raw C1 CSI, carriage return, DEL
    "ho\xC2\x9B" "1m\t\b",       // CSI as UTF-8, tab, backspace
    "ho\xC3\xE9\xED\xA0\x80",    // a cut sequence, a stray byte, a surrogate
    "ho\nnl",                    // a line feed inside the name
};
// Wide and combining characters are text, and stay.
const char kWideName[] = "ho-\xE6\xBC\xA2" "e\xCC\x81";
// Names of files the test holds open, for the descriptor listing.
const char* const kHostileFiles[] = {"f\x1b]0;title\x07", "f\xC2\x9B" "2J", "f\x9b\xff", "f\r\nx"};

// What in `text` a terminal would act on or cannot decode, or "" when
// nothing: decoded with the C library's UTF-8 (a decoder of its own).
std::string hazard(const std::string& text) {
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (!utf8) return "no C.UTF-8 locale to decode with";
  const locale_t before = uselocale(utf8);
  std::string found;
  std::mbstate_t state{};
  for (size_t i = 0; i < text.size() && found.empty();) {
    wchar_t w;
    const size_t n = std::mbrtowc(&w, text.data() + i, text.size() - i, &state);
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
      found = "a byte that is no UTF-8 at " + std::to_string(i);
    } else if ((w < 0x20 && w != '\n') || (w >= 0x7F && w <= 0x9F)) {
      found = strf("control U+%04lX at %zu", static_cast<unsigned long>(w), i);
    } else {
      i += n == 0 ? 1 : n;
    }
  }
  uselocale(before);
  freelocale(utf8);
  return found;
}

// The file is a valid Prometheus text for promtool (where it is installed).
void expect_promtool_takes(const std::string& text, const std::string& what) {
  if (const std::optional<Said> check = promtool_check(text)) {
    EXPECT_EQ(0, check->status) << what << ": " << check->text;
  }
}

void expect_json_lines(const std::string& text, const std::string& what) {
  std::istringstream lines(text);
  int n = 0;
  for (std::string line; std::getline(lines, line); ++n)
    EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << what << ": " << line;
  EXPECT_GT(n, 0) << what;
}

class HostileOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    // Near their limit, so each gets the warning line with its whole name.
    for (const char* name : kHostileNames)
      decoys_.push_back(std::make_unique<Decoy>(DecoyConfig{name, 9, 10}));
    decoys_.push_back(std::make_unique<Decoy>(DecoyConfig{kWideName, 9, 10}));
    for (const auto& d : decoys_) pids_ += (pids_.empty() ? "" : ",") + std::to_string(d->pid());
    for (const char* name : kHostileFiles) {
      const int fd = open((files_ / name).c_str(), O_RDWR | O_CREAT, 0600);
      ASSERT_GE(fd, 0) << name;
      fds_.push_back(fd);
    }
    // One of them deleted, so its target ends in " (deleted)".
    unlink((files_ / kHostileFiles[0]).c_str());
  }
  void TearDown() override {
    for (int fd : fds_) close(fd);
  }

  std::vector<std::unique_ptr<Decoy>> decoys_;
  std::string pids_;
  TempDir files_;
  std::vector<int> fds_;
};

TEST_F(HostileOutput, NothingReachesTheTerminalRawAndEveryFormatStaysValid) {
  TempDir dir;
  const std::string textfile = dir / "quorvel.prom";
  const std::string log = dir / "refused.csv";
  write_file(log, "time\x1b]2;owned\x07\xC2\x9B" "2J\xff,app\n");
  const std::string self = std::to_string(getpid());
  const struct Output {
    const char* what;
    V args;
    int code;
    bool shown_under_wine;  // descriptor targets and owners are refused there
    std::function<void(const Outcome&, const std::string& what)> check;
  } outputs[] = {
      {"table", {"-n", "100", "-p", pids_}, 0, true,
       [](const Outcome& o, const std::string& what) {
         EXPECT_NE(std::string::npos, o.out.find(kWideName)) << what << ": characters are kept\n" << o.out;
       }},
      {"types", {"--types", "-p", pids_}, 0, false, nullptr},
      {"fds", {"--fds", self}, 0, false,
       [](const Outcome& o, const std::string& what) {
         EXPECT_NE(std::string::npos, o.out.find(" (deleted)")) << what << "\n" << o.out;
       }},
      {"fds summary", {"--fds", self, "--summary"}, 0, false, nullptr},
      {"fds json", {"--fds", self, "--format", "json"}, 0, false,
       [](const Outcome& o, const std::string& what) { expect_json_lines(o.out, what); }},
      {"deleted", {"--deleted"}, 0, false,
       [](const Outcome& o, const std::string& what) {
         EXPECT_NE(std::string::npos, o.out.find("f?]0;title?")) << what << "\n" << o.out;
       }},
      {"columns", {"-o", "pid,comm,cmdline,fds", "-p", pids_}, 0, true, nullptr},
      {"check", {"--check", "-p", pids_}, 1, true, nullptr},
      {"group-by comm", {"--group-by", "comm", "-p", pids_}, 0, true, nullptr},
      {"group-by user", {"--group-by", "user", "-p", pids_}, 0, false, nullptr},
      {"group-by cgroup", {"--group-by", "cgroup", "-p", pids_}, 0, false, nullptr},
      {"json", {"--format", "json", "-p", pids_}, 0, true, [](const Outcome& o, const std::string& what) {
         expect_json_lines(o.out, what);
       }},
      {"ndjson", {"--format", "ndjson", "--types", "-p", pids_}, 0, false,
       [](const Outcome& o, const std::string& what) { expect_json_lines(o.out, what); }},
      {"json groups", {"--format", "json", "--group-by", "comm", "-p", pids_}, 0, true,
       [](const Outcome& o, const std::string& what) { expect_json_lines(o.out, what); }},
      {"prom", {"--format", "prom", "-p", pids_}, 0, true,
       [](const Outcome& o, const std::string& what) { expect_promtool_takes(o.out, what); }},
      {"textfile", {"--textfile", textfile, "-p", pids_}, 0, true,
       [&textfile](const Outcome&, const std::string& what) {
         const std::string text = read_file(textfile).value_or("");
         EXPECT_EQ("", hazard(text)) << what;
         expect_promtool_takes(text, what);
       }},
      {"refused log", {"--logic", "run", "--logging", log}, 2, true,
       [](const Outcome& o, const std::string& what) {
         EXPECT_NE(std::string::npos, o.err.find("different header 'time?]2;owned??2J?,app'"))
             << what << ": " << o.err;
       }},
      {"refused pattern", {"-c", "\x1b[2J\xC2\x9B("}, 2, true,
       [](const Outcome& o, const std::string& what) {
         EXPECT_EQ("quorvel: error: invalid expression '?[2J?(' for -c\n", o.err) << what;
       }},
  };
  for (const Output& output : outputs) {
    if (under_runner() && !output.shown_under_wine) continue;
    Sandbox sb;
    // Wine hands arguments on as UTF-8 only in a UTF-8 locale.
    const Outcome o = sb.run(output.args, {{"LANG", "C.UTF-8"}});
    EXPECT_EQ(output.code, o.code) << output.what << ": " << o.err;
    EXPECT_EQ("", hazard(o.out)) << output.what << ":\n" << o.out;
    EXPECT_EQ("", hazard(o.err)) << output.what << ":\n" << o.err;
    if (output.check) output.check(o, output.what);
  }
  // The check names only the process nearest its limit: each in turn.
  for (const auto& d : decoys_) {
    Sandbox sb;
    const Outcome o = sb.run({"--check", "-p", std::to_string(d->pid())}, {{"LANG", "C.UTF-8"}});
    EXPECT_EQ(1, o.code) << o.out;
    EXPECT_EQ("", hazard(o.out)) << o.out;
  }
}

}  // namespace
}  // namespace cli
