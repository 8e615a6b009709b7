/*
 * Sets a shared file aside and restores it, formats expected text, and keeps idle decoys running
 * for the whole test program. SetAside holds the content in memory; its destructor clears the path
 * before writing it back. The pool needs no call, since registering it during static
 * initialisation has GoogleTest start it before the first test.
 */
#include "harness.h"

#include <gtest/gtest.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <utility>

namespace cli {

SetAside::SetAside(std::string path) : path_(std::move(path)) {
  struct stat st;
  // lstat does not follow links, so only a regular file is saved and removed here.
  if (lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    saved_ = read_file(path_);
    if (!saved_) throw std::runtime_error("cannot read " + path_ + " to save it");
    unlink(path_.c_str());
  }
}

SetAside::~SetAside() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
  if (saved_) write_file(path_, *saved_);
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
