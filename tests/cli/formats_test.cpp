// The reports for scripts and monitoring, read back by the tools that
// consume them: a JSON parser, promtool and the node exporter's textfile
// collector. Decoys with chosen names, counts and limits give rows whose
// every value is known.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "tools.h"

namespace cli {
namespace {

using nlohmann::json;

// Pairs the setup of one decoy with what the reports must say about it. The expected values are
// literals, so a change to the config's name, counts or limits needs matching changes in the other
// fields.
struct Known {
  DecoyConfig config;
  std::string text;   // the name as Unicode text
  std::string label;  // the name as a quoted Prometheus label value holds it
  // Held as JSON so that null can stand for "no soft limit to measure against"; otherwise it is
  // descriptors over soft limit, as 7 of 50 gives 14 and 9 of 10 gives 90.
  json percent;
  bool warning;
};

// An escape byte, a double quote, a backslash and a byte that is no UTF-8.
const Known kHostile{{"fmt\x1b\"\\\xffq", 7, 50, 60},
                     "fmt\x1b\"\\\xEF\xBF\xBDq",
                     "fmt?\\\"\\\\\xEF\xBF\xBDq",
                     14,
                     false};

// The order counts: tests reach entries by index, taking 0 for the hostile name and 2 for the
// process without limits.
std::vector<Known> known_processes() {
  return {kHostile,
          {{"fmt-warn", 9, 10, 20}, "fmt-warn", "fmt-warn", 90, true},
          {{"fmt-nolimit", 3, 0, 0}, "fmt-nolimit", "fmt-nolimit", nullptr, false}};
}

// A configured limit of 0 means the process has none, which the reports show as null: 50 stays 50,
// 0 becomes null.
json limit_or_null(long limit) { return limit > 0 ? json(limit) : json(nullptr); }

// Each field the row of `k`'s process (`pid`) must carry.
void expect_row(const json& row, const Known& k, int pid) {
  EXPECT_EQ(json(pid), row["pid"]);
  EXPECT_EQ(json(k.text), row["comm"]);
  EXPECT_EQ(json(k.config.fds), row["fds"]);
  EXPECT_EQ(limit_or_null(k.config.soft_limit), row["soft_limit"]);
  EXPECT_EQ(limit_or_null(k.config.hard_limit), row["hard_limit"]);
  EXPECT_EQ(k.percent, row["percent"]);
  EXPECT_EQ(json(k.warning), row["warning"]);
}

// The result points into `rows`, so the vector must outlive it. A row without a pid counts as pid
// 0 and matches no decoy.
const json* row_of(const std::vector<json>& rows, int pid) {
  for (const json& row : rows)
    if (row.value("pid", 0) == pid) return &row;
  return nullptr;
}

class Formats : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const Known& k : known_) decoys_.push_back(std::make_unique<Decoy>(k.config));
  }
  int pid(size_t i) const { return decoys_[i]->pid(); }
  Outcome run_ok(const std::vector<std::string>& args) const {
    Outcome o = sb_.run(args);
    EXPECT_EQ(0, o.code);
    EXPECT_EQ("", o.err);
    return o;
  }
  // The sample lines of the known processes, their labels in our order
  // (pid first) or in name order (comm first).
  std::vector<std::string> prom_samples(bool comm_first) const {
    std::vector<std::string> lines;
    for (size_t i = 0; i < known_.size(); ++i) {
      const Known& k = known_[i];
      const std::string p = "pid=\"" + std::to_string(pid(i)) + "\"";
      const std::string c = "comm=\"" + k.label + "\"";
      const std::string labels = "{" + (comm_first ? c + "," + p : p + "," + c) + "} ";
      lines.push_back("quorvel_open_fds" + labels + std::to_string(k.config.fds));
      if (k.config.soft_limit > 0)
        lines.push_back("quorvel_max_fds" + labels + std::to_string(k.config.soft_limit));
      if (k.config.hard_limit > 0)
        lines.push_back("quorvel_max_fds_hard" + labels + std::to_string(k.config.hard_limit));
    }
    return lines;
  }

  const std::vector<Known> known_ = known_processes();
  std::vector<std::unique_ptr<Decoy>> decoys_;
  Sandbox sb_;
};

TEST_F(Formats, JsonAndNdjsonCarryEachProcessExactly) {
  // The row limit is set far above the number of processes expected, so that ranking does not cut
  // off the decoys, which hold few descriptors.
  const Outcome doc_run = run_ok({"--format", "json", "-n", "100000"});
  // Empty output has to stop here: size() - 1 would wrap round to npos, which is also what find
  // gives without a newline, and the next check would pass.
  ASSERT_FALSE(doc_run.out.empty());
  EXPECT_EQ(doc_run.out.find('\n'), doc_run.out.size() - 1) << "one line, ended by a newline";
  // With exceptions off, bad input gives a discarded value instead of a throw. The parser also
  // rejects invalid UTF-8, so the hostile name's raw 0xFF byte would fail here if it were not
  // replaced.
  const json doc = json::parse(doc_run.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << doc_run.out;

  const std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
  EXPECT_EQ(json(1), doc["schema"]);
  EXPECT_TRUE(std::regex_match(doc.value("time", std::string()), utc)) << doc["time"];
  ASSERT_TRUE(doc["rows"].is_array());
  const std::vector<json> rows = doc["rows"];
  EXPECT_EQ(json(rows.size()), doc["processes"]) << "every counted process has a row";
  // The parser stores whole numbers from 0 up as unsigned, so this turns down null, negative and
  // fractional values alike.
  EXPECT_TRUE(doc["unreadable"].is_number_unsigned());
  EXPECT_TRUE(doc["files_allocated"].is_number_unsigned());
  EXPECT_TRUE(doc["files_max"].is_number_unsigned());
  for (size_t i = 1; i < rows.size(); ++i) {
    // Most descriptors come first, and equal counts go by rising pid: 9 descriptors at pid 200
    // stand before 9 at pid 300.
    const long before = rows[i - 1]["fds"], after = rows[i]["fds"];
    EXPECT_TRUE(before > after || (before == after && rows[i - 1]["pid"] < rows[i]["pid"]))
        << "rank order broken at row " << i;
  }
  for (size_t i = 0; i < known_.size(); ++i) {
    const json* row = row_of(rows, pid(i));
    ASSERT_TRUE(row) << "no row for " << known_[i].text;
    expect_row(*row, known_[i], pid(i));
    EXPECT_FALSE(row->contains("previous")) << "only --trend adds it";
  }

  // This is the sandbox's first run with --trend. It has to come before the last run of this test,
  // which reads back the counts it leaves.
  const Outcome lines_run = run_ok({"--logic", "run", "--format=ndjson", "-n", "100000", "--trend"});
  std::vector<json> line_rows;
  for (const std::string& line : split_lines(lines_run.out)) {
    json row = json::parse(line, nullptr, false);
    ASSERT_TRUE(row.is_object()) << line;
    EXPECT_TRUE(std::regex_match(row.value("time", std::string()), utc)) << line;
    EXPECT_EQ(json(nullptr), row["previous"]) << "a first run knows no previous count";
    line_rows.push_back(row);
  }
  EXPECT_EQ('\n', lines_run.out.back());
  for (size_t i = 0; i < known_.size(); ++i) {
    const json* row = row_of(line_rows, pid(i));
    ASSERT_TRUE(row) << "no line for " << known_[i].text;
    expect_row(*row, known_[i], pid(i));
  }

  // The next run with --trend knows the counts of the last.
  const Outcome again = run_ok({"--format", "json", "-n", "100000", "--trend"});
  const std::vector<json> rows2 = json::parse(again.out, nullptr, false).value("rows", json::array());
  const json* row = row_of(rows2, pid(0));
  ASSERT_TRUE(row);
  // The decoy holds 7 descriptors throughout, so the count kept from the ndjson run must come back
  // as 7. The first JSON run had no --trend and plays no part.
  EXPECT_EQ(json(kHostile.config.fds), (*row)["previous"]);
}

TEST_F(Formats, PromSamplesPassPromtool) {
  const Outcome o = run_ok({"--format", "prom", "-n", "100000"});
  for (const std::string& sample : prom_samples(false)) EXPECT_TRUE(has_line(o.out, sample)) << sample;
  EXPECT_FALSE(has_line(o.out, "quorvel_max_fds{pid=\"" + std::to_string(pid(2)) +
                                   "\",comm=\"fmt-nolimit\"} 0"))
      << "no sample where there is no limit";
  for (const char* total : {"quorvel_files_allocated ", "quorvel_files_max ", "quorvel_processes_scanned ",
                            "quorvel_processes_unreadable ", "quorvel_scan_duration_seconds "})
    EXPECT_NE(std::string::npos, o.out.find(std::string("\n") + total)) << total;

  const std::optional<Said> check = promtool_check(o.out);
  if (!check) GTEST_SKIP() << "promtool is not installed (Debian package prometheus)";
  EXPECT_EQ(0, check->status) << check->text;
  EXPECT_EQ("", check->text);
}

TEST_F(Formats, NodeExporterServesTheTextfile) {
  REQUIRE_TOOL(exporter, "prometheus-node-exporter", "prometheus-node-exporter");
  TempDir dir;
  const std::string path = dir / "quorvel.prom";
  const Outcome o = run_ok({"--textfile", path, "-n", "100000"});
  EXPECT_EQ("", o.out);
  struct stat st;
  ASSERT_EQ(0, stat(path.c_str(), &st));
  // The exporter may run as another user, so the file must be readable by all. The mask removes
  // the file type but keeps the setuid, setgid and sticky bits in the comparison.
  EXPECT_EQ(0644u, st.st_mode & 07777);

  const int port = free_port();
  ASSERT_NE(0, port);
  RunningProcess node({*exporter, "--collector.disable-defaults", "--collector.textfile",
                       "--collector.textfile.directory=" + dir.path(),
                       "--web.listen-address=127.0.0.1:" + std::to_string(port)},
                      {"PATH=/usr/bin:/bin"}, dir.path());
  std::string metrics;
  // Early attempts meet a port nobody listens on yet and give an empty page, so the fetch is
  // repeated. The last page stays in `metrics` for the checks that follow.
  node.collect_until(
      [&] {
        metrics = http_get(port, "/metrics");
        return metrics.find("node_textfile_scrape_error") != std::string::npos;
      },
      std::chrono::seconds(20));
  // The value 0 is the collector's word that it read and parsed the textfile without error.
  ASSERT_TRUE(has_line(metrics, "node_textfile_scrape_error 0")) << node.outcome().err << metrics;
  // The exporter writes the labels in name order.
  for (const std::string& sample : prom_samples(true)) EXPECT_TRUE(has_line(metrics, sample)) << sample;
}

// Every whole report ends with the scan's duration; a reader that catches
// the file half-written sees less.
bool whole_report(const std::string& text) {
  // In this regex dialect a dot does not match a newline, hence [\s\S]. The final \n matters: a
  // text cut off inside the last number must not pass as whole.
  static const std::regex last(R"([\s\S]*\nquorvel_scan_duration_seconds [0-9.]+\n)");
  return text.compare(0, 7, "# HELP ") == 0 && std::regex_match(text, last);
}

TEST_F(Formats, TextfileIsReplacedWholeOrNotAtAll) {
  TempDir dir;
  const std::string path = dir / "quorvel.prom";
  // The file must exist before the reader starts, because a read that finds no file counts as
  // torn.
  run_ok({"--textfile", path, "-n", "100"});

  // Only this flag is shared while both threads run; the counters and the saved text are read
  // after join, so they need no lock.
  std::atomic<bool> stop{false};
  int reads = 0, torn = 0;
  std::string first_torn;
  std::thread reader([&] {
    while (!stop) {
      const std::optional<std::string> text = read_file(path);
      ++reads;
      if (!text || !whole_report(*text)) {
        if (torn++ == 0) first_torn = text ? *text : "(no file)";
      }
    }
  });
  for (int i = 0; i < 60; ++i) {
    const Outcome o = sb_.run({"--logic", "run", "--textfile=" + path, "-n", "100"});
    EXPECT_EQ(0, o.code) << o.err;
    // Leaves the loop instead of the test: returning with the reader still joinable would end the
    // whole program through std::terminate.
    if (o.code != 0) break;
  }
  stop = true;
  reader.join();
  EXPECT_EQ(0, torn) << "of " << reads << " reads; first:\n" << first_torn;
  // More reads than runs shows that the reader was really at work while the file was being
  // replaced.
  EXPECT_GT(reads, 60);

  // A name that cannot take the file: one line, exit 2, nothing left behind.
  const std::string blocked = dir / "blocked.prom";
  // A directory at the target name makes the write fail, and the file inside shows whether its
  // contents were left alone.
  std::filesystem::create_directory(blocked);
  write_file(blocked + "/inside", "kept");
  const Outcome bad = sb_.run({"--textfile", blocked});
  EXPECT_EQ(2, bad.code);
  EXPECT_EQ("", bad.out);
  // Checks only the start of the message, as the reason after the colon comes in words this test
  // does not fix.
  EXPECT_EQ(0u, bad.err.rfind("quorvel: error: cannot write " + blocked + ": ", 0)) << bad.err;
  EXPECT_EQ(1u, split_lines(bad.err).size()) << bad.err;
  EXPECT_EQ("kept", read_file(blocked + "/inside").value_or(""));

  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  // Directory iteration has no set order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"blocked.prom", "quorvel.prom"}), names) << "no temporary left";
}

// The service and timer pair in the tree: systemd finds nothing to say
// about them, and the service's steps, taken as systemd takes them (root's
// clearing, the command's output into the file systemd opens, root's
// rename), put the textfile where the collector reads it.
TEST(SystemdPair, VerifiesAndItsStepsWriteTheTextfile) {
  if (under_runner()) GTEST_SKIP() << "the units run the Linux program";
  const std::optional<std::string> analyze = tool("systemd-analyze");
  if (!analyze) GTEST_SKIP() << "systemd-analyze is not installed (no systemd here)";
  const std::string dist = QUORVEL_DIST_DIR "/systemd/";
  const std::string service = read_file(dist + "quorvel-textfile.service").value_or("");
  const std::string timer = read_file(dist + "quorvel-textfile.timer").value_or("");
  ASSERT_NE("", service);
  ASSERT_NE("", timer);
  EXPECT_NE(std::string::npos, timer.find("\nOnUnitActiveSec=30s\n"));

  // Our program in place of the installed one and a folder of ours in
  // place of the node exporter's.
  const std::string program = "/usr/bin/quorvel";
  const std::string exporter_dir = "/var/lib/prometheus/node-exporter";
  TempDir dir;
  // Root's steps run through the shell: the folder's path goes in quoted.
  auto local = [&](std::string text, bool quoted) {
    const std::string to = quoted ? "'" + dir.path() + "'" : dir.path();
    for (size_t at; (at = text.find(exporter_dir)) != std::string::npos;) text.replace(at, exporter_dir.size(), to);
    return text;
  };
  std::string pre, command, output, post;
  for (const std::string& line : split_lines(service)) {
    auto value = [&](const std::string& key, std::string& to, bool quoted) {
      if (line.rfind(key, 0) == 0) to = local(line.substr(key.size()), quoted);
    };
    value("ExecStartPre=+", pre, true);
    value("ExecStart=", command, false);
    value("StandardOutput=file:", output, false);
    value("ExecStartPost=+", post, true);
  }
  ASSERT_EQ(0u, command.rfind(program + " ", 0)) << "ExecStart: " << command;
  ASSERT_NE("", pre) << "no ExecStartPre=+";
  ASSERT_NE("", output) << "no StandardOutput=file:";
  ASSERT_NE("", post) << "no ExecStartPost=+";

  // systemd splits a command at spaces, and the checkout's path may hold
  // some: the unit runs the program through a link of the test's own.
  ASSERT_EQ(0, symlink(std::getenv("QUORVEL_BIN"), (dir / "quorvel").c_str()));
  std::string unit = service;
  unit.replace(unit.find(program), program.size(), dir / "quorvel");
  write_file(dir / "quorvel-textfile.service", unit);
  write_file(dir / "quorvel-textfile.timer", timer);
  const Said verify = shell(*analyze + " verify " + (dir / "quorvel-textfile.service") + " " +
                            (dir / "quorvel-textfile.timer"));
  EXPECT_EQ(0, verify.status) << verify.text;
  EXPECT_EQ("", verify.text);

  std::istringstream words(command.substr(program.size()));
  std::vector<std::string> args;
  for (std::string w; words >> w;) args.push_back(w);
  // A run that failed before left its file behind, longer than this one's.
  write_file(output, std::string(100000, '#'));
  const Said cleared = shell(pre);
  EXPECT_EQ(0, cleared.status) << cleared.text;
  Sandbox sb;
  const Outcome o = sb.run(args);
  EXPECT_EQ(0, o.code) << o.err;
  EXPECT_EQ("", o.err);
  {
    // systemd opens the file without truncating it, as it does for every
    // command of the service.
    std::fstream file(output, std::ios::in | std::ios::out | std::ios::binary);
    if (file)
      file << o.out;
    else
      write_file(output, o.out);
  }
  const Said moved = shell(post);
  EXPECT_EQ(0, moved.status) << moved.text;
  const std::string text = read_file(dir / "quorvel.prom").value_or("");
  EXPECT_EQ(0u, text.rfind("# HELP quorvel_open_fds ", 0)) << text;
  EXPECT_EQ(o.out, text);
  EXPECT_FALSE(std::filesystem::exists(output)) << "the new file stays beside the textfile";
}

}  // namespace
}  // namespace cli
