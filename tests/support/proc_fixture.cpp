/*
 * Builds the fake tree as plain files, one folder per process, and sizes each descriptor folder
 * through set_fds, which tests can call again later.
 */
#include "proc_fixture.h"

#include <filesystem>

namespace {

std::string limits_text(long soft) {
  // Pads the value to the header's 21-column soft limit field: 1024 gets 17 spaces, and a longer
  // number still gets one.
  const std::string s = std::to_string(soft);
  return "Limit                     Soft Limit           Hard Limit           Units     \n"
         "Max open files            " +
         s + std::string(s.size() < 21 ? 21 - s.size() : 1, ' ') +
         "524288               files     \n";
}

}  // namespace

ProcFixture::ProcFixture(const std::vector<FixtureProc>& procs) {
  write_file(dir_ / "sys/fs/file-nr", "1824\t0\t9223372036854775807\n");
  for (const FixtureProc& p : procs) {
    const std::string dir = dir_ / std::to_string(p.pid);
    write_file(dir + "/comm", p.comm + "\n");
    write_file(dir + "/limits", limits_text(p.soft_limit));
    if (!p.cgroup.empty()) write_file(dir + "/cgroup", p.cgroup);
    if (!p.cmdline.empty()) write_file(dir + "/cmdline", p.cmdline);
    set_fds(p.pid, p.fds);
  }
}

void ProcFixture::set_fds(int pid, int fds) const {
  const std::string fd_dir = dir_ / (std::to_string(pid) + "/fd");
  std::filesystem::create_directories(fd_dir);
  int have = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fd_dir)) {
    (void)entry;
    ++have;
  }
  // Entries are named 0 upward without gaps, so the count is also the next free name: going from 5
  // to 8 adds 5, 6 and 7, and going back removes them.
  for (int fd = have; fd < fds; ++fd) write_file(fd_dir + "/" + std::to_string(fd), "");
  for (int fd = fds; fd < have; ++fd) std::filesystem::remove(fd_dir + "/" + std::to_string(fd));
}
