// A real Prometheus server on loopback scrapes `quorvel --listen` every
// second with a copy of the fleet's alert rules whose windows are seconds
// instead of minutes; a holder leaks, and Prometheus' own HTTP API shows
// its series growing and the exhaustion alert firing.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "harness.h"
#include "tools.h"

namespace cli {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;

// `text` with every `from` replaced; false when there was none.
bool replace_all(std::string& text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at == std::string::npos) return false;
  for (; at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
  return true;
}

std::string url_encoded(const std::string& text) {
  std::string out;
  for (unsigned char c : text)
    out += std::isalnum(c) || c == '_' ? std::string(1, static_cast<char>(c)) : strf("%%%02X", c);
  return out;
}

// The result list of an instant query, empty when the server does not
// answer (yet).
json query(int port, const std::string& promql) {
  const json reply = json::parse(http_get(port, "/api/v1/query?query=" + url_encoded(promql)), nullptr, false);
  if (!reply.is_object() || reply.value("status", "") != "success") return json::array();
  return reply["data"].value("result", json::array());
}

TEST(Prometheus, ScrapesALeakAndFiresTheExhaustionAlert) {
  const char* built = std::getenv("QUORVEL_EXPORTER");
  if (under_runner() || !built || std::string(built) != "ON") GTEST_SKIP() << "this build has no --listen endpoint";
  REQUIRE_TOOL(prometheus, "prometheus", "prometheus");

  DecoyConfig leaking{"prm-leak", 20, 4000, 4000};
  leaking.grow_by = 20;
  const Decoy leak(leaking);
  const std::string pid = std::to_string(leak.pid());
  Sandbox sb;
  const int quorvel_port = free_port();
  ASSERT_NE(0, quorvel_port);
  const auto quorvel = sb.start({"--listen", "127.0.0.1:" + std::to_string(quorvel_port), "-p", pid});

  // The rules as shipped, their windows cut to seconds.
  std::optional<std::string> rules = read_file(QUORVEL_DIST_DIR "/prometheus/quorvel-rules.yml");
  ASSERT_TRUE(rules);
  ASSERT_TRUE(replace_all(*rules, "[30m]", "[20s]"));
  ASSERT_TRUE(replace_all(*rules, "for: 5m", "for: 0s"));
  TempDir dir;
  write_file(dir / "rules.yml", *rules);
  write_file(dir / "prometheus.yml",
             "global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n"
             "rule_files: [" + (dir / "rules.yml") + "]\n"
             "scrape_configs:\n  - job_name: quorvel\n    static_configs:\n"
             "      - targets: ['127.0.0.1:" + std::to_string(quorvel_port) + "']\n");
  const int port = free_port();
  ASSERT_NE(0, port);
  RunningProcess server({*prometheus, "--config.file=" + (dir / "prometheus.yml"),
                         "--storage.tsdb.path=" + (dir / "data"),
                         "--web.listen-address=127.0.0.1:" + std::to_string(port)},
                        {"PATH=/usr/bin:/bin", "HOME=" + dir.path()}, dir.path());

  // The holder opens 20 more every half second until the alert fires, for
  // at most 50 seconds.
  const std::string series = "quorvel_open_fds{pid=\"" + pid + "\"}";
  const std::string alert =
      "ALERTS{alertname=\"QuorvelFdExhaustionPredicted\",alertstate=\"firing\",pid=\"" + pid + "\"}";
  bool firing = false;
  for (int step = 0; step < 100 && !firing; ++step) {
    leak.grow();
    server.collect_until([] { return false; }, milliseconds(500));
    firing = query(port, alert).size() == 1;
  }
  EXPECT_TRUE(firing) << server.outcome().err.substr(0, 4000);

  // The series grew over the run, as Prometheus stored it.
  const json grown = query(port, "max_over_time(" + series + "[1m]) - min_over_time(" + series + "[1m])");
  ASSERT_EQ(1u, grown.size()) << grown;
  EXPECT_GE(std::stod(grown[0]["value"][1].get<std::string>()), 20.0) << grown;
  const json near = query(port, "quorvel_worst_fd_ratio");
  ASSERT_EQ(1u, near.size()) << near;
  EXPECT_EQ("quorvel", near[0]["metric"].value("job", ""));

  kill(server.pid(), SIGTERM);
  EXPECT_TRUE(server.wait_exit(milliseconds(20000)));
  kill(quorvel->pid(), SIGTERM);
  ASSERT_TRUE(quorvel->wait_exit(milliseconds(10000)));
  EXPECT_EQ(0, quorvel->outcome().code);
  EXPECT_EQ("", quorvel->outcome().err);
}

}  // namespace
}  // namespace cli
