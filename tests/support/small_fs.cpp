/*
 * Mounts and fills tiny file systems; private_mounts_failure has to succeed before a SmallFs is
 * made, or its mount is not confined to this process.
 */
#include "small_fs.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

std::string private_mounts_failure() {
  // Runs once per process; later calls return the first result, even a failure.
  static const std::string failure = []() -> std::string {
    if (geteuid() != 0) return "needs root to mount a file system";
    if (unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
    // Private, so that nothing mounted here reaches the machine's mounts.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("making the mounts private: ") + std::strerror(errno);
    return "";
  }();
  return failure;
}

SmallFs::SmallFs(const std::string& dir) : dir_(dir) {
  std::filesystem::create_directories(dir);
  mounted_ = mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID, "size=128k,mode=0755") == 0;
}

SmallFs::~SmallFs() {
  // Detaching works even while files there are still open.
  if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
}

void SmallFs::fill() const {
  std::ofstream filler(dir_ + "/filler", std::ios::binary);
  const std::string page(4096, 'f');
  // Flushing each page makes a full disk end the loop; 128 KiB is 32 pages, so 1024 is only a
  // bound.
  for (int i = 0; i < 1024 && filler.write(page.data(), page.size()).flush(); ++i) {
  }
}

bool SmallFs::make_read_only() const {
  return mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID, nullptr) == 0;
}

std::string full_page_log(const std::string& header) {
  std::string text = header + "\n";
  // The header may have at most 4094 bytes. With 9, text holds 10, so 4085 fillers and the line
  // feed make 4096.
  text += std::string(4095 - text.size(), 'x') + "\n";
  return text;
}
