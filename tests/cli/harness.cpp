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

std::string strf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  char buf[8192];
  vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return buf;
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
