// quorvel.exe ranking Windows processes by open handles: the test is the
// holder. It opens handles of known types, in known numbers, and has
// quorvel.exe (built beside it) count them from the system's handle table.
#include <gtest/gtest.h>
#include <windows.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

using Json = nlohmann::json;

const wchar_t kQuorvel[] = L"quorvel.exe";

std::string self() { return std::to_string(GetCurrentProcessId()); }

// The one report of a JSON run.
Json report(const std::string& args) {
  const ProgramRun run = program_output(kQuorvel, args);
  EXPECT_EQ(0, run.code) << args << "\n" << run.out;
  return Json::parse(run.out, nullptr, false);
}

int count_of(const Json& kinds, const char* kind) { return kinds.contains(kind) ? kinds[kind].get<int>() : 0; }

// Handles of three object types, each in its own number; closed when the
// holder goes. The files are the test's own and go with their handles.
struct Holder {
  std::vector<HANDLE> events, files;
  std::vector<HKEY> keys;
  std::vector<std::string> paths;

  Holder(int n_events, int n_files, int n_keys) {
    for (int i = 0; i < n_events; ++i) events.push_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    for (int i = 0; i < n_files; ++i) {
      wchar_t name[MAX_PATH];
      GetTempFileNameW(dir, L"qvh", 0, name);
      files.push_back(CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_DELETE_ON_CLOSE, nullptr));
      char narrow[MAX_PATH * 3];
      WideCharToMultiByte(CP_UTF8, 0, name, -1, narrow, sizeof narrow, nullptr, nullptr);
      paths.push_back(narrow);
    }
    for (int i = 0; i < n_keys; ++i) {
      HKEY key = nullptr;
      RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key);
      keys.push_back(key);
    }
  }
  ~Holder() {
    for (HANDLE h : events) CloseHandle(h);
    for (HANDLE h : files) CloseHandle(h);
    for (HKEY k : keys) RegCloseKey(k);
  }
  bool all_open() const {
    for (HANDLE h : events)
      if (!h) return false;
    for (HANDLE h : files)
      if (h == INVALID_HANDLE_VALUE) return false;
    for (HKEY k : keys)
      if (!k) return false;
    return true;
  }
};

TEST(HandleTable, CountsEachTypeOfOurOwnHandlesExactly) {
  const std::string args = "--handles --types --format json -p " + self();
  const Json before = report(args);
  ASSERT_EQ(1u, before["rows"].size()) << before.dump();
  const Json& row0 = before["rows"][0];
  EXPECT_EQ("win32_handles_test.exe", row0["comm"]);
  EXPECT_EQ(nullptr, row0["soft_limit"]);  // Windows has no per-process limit of handles

  {
    Holder held(700, 40, 25);
    ASSERT_TRUE(held.all_open());
    const Json during = report(args);
    ASSERT_EQ(1u, during["rows"].size());
    const Json& row = during["rows"][0];
    EXPECT_EQ(row0["fds"].get<int>() + 765, row["fds"].get<int>());
    EXPECT_EQ(count_of(row0["types"], "Event") + 700, count_of(row["types"], "Event")) << row.dump();
    EXPECT_EQ(count_of(row0["types"], "File") + 40, count_of(row["types"], "File")) << row.dump();
    EXPECT_EQ(count_of(row0["types"], "Key") + 25, count_of(row["types"], "Key")) << row.dump();

    // Holding the most handles of the test's own Wine prefix, it is ranked
    // first in a scan of every process.
    const Json all = report("--handles --format json -n 1");
    ASSERT_EQ(1u, all["rows"].size());
    EXPECT_EQ(GetCurrentProcessId(), all["rows"][0]["pid"].get<DWORD>());

    // The GUI objects' counts, where the system gives them (Wine gives 0).
    const Json gui = report("--handles --format json -o +gdi,userobj -p " + self());
    ASSERT_EQ(1u, gui["rows"].size());
    EXPECT_TRUE(gui["rows"][0]["gdi_objects"].is_number_integer()) << gui.dump();
    EXPECT_TRUE(gui["rows"][0]["user_objects"].is_number_integer()) << gui.dump();

    // The listing names each file by its path.
    const ProgramRun listing = program_output(kQuorvel, "--handles --fds " + self());
    EXPECT_EQ(0, listing.code) << listing.out;
    EXPECT_EQ(0u, listing.out.rfind("FD     KIND     TARGET\n", 0));
    for (const std::string& path : held.paths) {
      const std::string line = "File     " + path + "\n";
      const size_t at = listing.out.find(line);
      EXPECT_NE(std::string::npos, at) << path << "\n" << listing.out;
      EXPECT_EQ(std::string::npos, listing.out.find(line, at + 1)) << path;
    }
  }
  EXPECT_EQ(row0["fds"], report(args)["rows"][0]["fds"]);
}

TEST(HandleTable, WatchSeesTheGrowthBetweenTwoReports) {
  // One line per row: with one process selected, one line per report.
  ProgramRun run = start_program(kQuorvel, "--handles --format ndjson --watch 1 --count 2 -p " + self());
  std::string line;
  ASSERT_TRUE(read_line(run, line)) << run.out;
  const Json first = Json::parse(line, nullptr, false);
  ASSERT_TRUE(first.contains("fds")) << line;
  Holder held(50, 0, 0);
  ASSERT_TRUE(held.all_open());
  ASSERT_TRUE(read_line(run, line)) << run.out;
  const Json second = Json::parse(line, nullptr, false);
  EXPECT_EQ(0, finish_program(run));
  ASSERT_TRUE(second.contains("fds")) << line;
  EXPECT_EQ(first["fds"].get<int>() + 50, second["fds"].get<int>());
  EXPECT_EQ(first["fds"], second["previous"]);
}

TEST(HandleTable, CheckJudgesWhatItSelects) {
  const struct {
    std::string args;
    long code;
    std::string line;
  } cases[] = {
      {"--handles --check -p " + self(), 0, "QUORVEL OK - no selected process has a descriptor limit"},
      {"--handles --check -p 999999", 3, "QUORVEL UNKNOWN - no process selected"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = program_output(kQuorvel, c.args);
    EXPECT_EQ(c.code, run.code) << c.args;
    EXPECT_EQ(0u, run.out.rfind(c.line, 0)) << c.args << "\n" << run.out;
  }
}

}  // namespace
