#include "harness.h"

#include <gtest/gtest.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace cli {

std::string trend_cache_path(const Sandbox& sb) {
  return under_runner() ? std::string(kTmpCache) : sb.home() + "/.cache/plendor/quorvel.cache";
}

TmpCacheGuard::TmpCacheGuard() {
  struct stat st;
  if (lstat(kTmpCache, &st) == 0 && S_ISREG(st.st_mode)) {
    saved_ = read_file(kTmpCache);
    if (!saved_) throw std::runtime_error("cannot read /tmp/quorvel.cache to save it");
    unlink(kTmpCache);
  }
}

TmpCacheGuard::~TmpCacheGuard() {
  std::error_code ec;
  std::filesystem::remove_all(kTmpCache, ec);
  if (saved_) write_file(kTmpCache, *saved_);
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool is_dir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string strf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  char buf[8192];
  vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return buf;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

namespace {

class IdlePool : public ::testing::Environment {
 public:
  void SetUp() override {
    for (int i = 0; i < kIdleProcesses; ++i)
      decoys_.push_back(std::make_unique<Decoy>(DecoyConfig{"cli-idle", 3, -1}));
  }
  void TearDown() override { decoys_.clear(); }

 private:
  std::vector<std::unique_ptr<Decoy>> decoys_;
};

[[maybe_unused]] ::testing::Environment* const kIdlePool =
    ::testing::AddGlobalTestEnvironment(new IdlePool);

}  // namespace
}  // namespace cli
