#include "usable_cpus.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "proc_files.h"

namespace {

size_t quota_cpus(long long quota, long long period) {
  if (quota <= 0 || period <= 0) return 0;
  return static_cast<size_t>((quota + period - 1) / period);
}

// The first line of the file at `path`; empty when unreadable.
std::string small_file(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Our group in the unified hierarchy (an empty `controller`), or in the
// one of `controller`; empty where there is none.
std::string own_group(const std::vector<CgroupLine>& lines, const std::string& controller) {
  for (const CgroupLine& l : lines) {
    const bool in_list = ("," + l.controllers + ",").find("," + controller + ",") != std::string::npos;
    if (controller.empty() ? l.hierarchy == CgroupHierarchy::kUnified
                           : l.hierarchy == CgroupHierarchy::kController && in_list)
      return l.path;
  }
  return "";
}

// The smallest quota from the group at `group` up to the hierarchy's root
// mounted at `mount`, read by `cpus` from the folder of each.
template <class Read>
size_t least_quota(const std::string& mount, std::string group, Read cpus) {
  if (group.empty() || group[0] != '/') return 0;
  size_t least = 0;
  for (int depth = 0; depth < 64; ++depth) {
    const size_t here = cpus(mount + (group == "/" ? "" : group));
    if (here > 0 && (least == 0 || here < least)) least = here;
    if (group == "/") break;
    const size_t slash = group.rfind('/');
    group = slash == 0 ? "/" : group.substr(0, slash);
  }
  return least;
}

}  // namespace

size_t cpus_of_cpu_max(const std::string& text) {
  std::istringstream in(text);
  std::string quota;
  long long period = 0;
  if (!(in >> quota >> period) || quota == "max") return 0;
  char* end = nullptr;
  const long long q = std::strtoll(quota.c_str(), &end, 10);
  return *end ? 0 : quota_cpus(q, period);
}

size_t cpus_of_cfs(const std::string& quota, const std::string& period) {
  char* end = nullptr;
  const long long q = std::strtoll(quota.c_str(), &end, 10);
  if (end == quota.c_str()) return 0;
  const long long p = std::strtoll(period.c_str(), &end, 10);
  return end == period.c_str() ? 0 : quota_cpus(q, p);
}

// The hierarchies are looked for where systemd and the container runtimes
// mount them; elsewhere the affinity mask alone counts.
size_t usable_cpus() {
  cpu_set_t mask;
  size_t cpus = sched_getaffinity(0, sizeof mask, &mask) == 0 ? static_cast<size_t>(CPU_COUNT(&mask)) : 1;
  std::ifstream in("/proc/self/cgroup");
  std::stringstream text;
  text << in.rdbuf();
  const std::vector<CgroupLine> lines = cgroup_lines(text.str());
  const size_t unified = least_quota("/sys/fs/cgroup", own_group(lines, ""), [](const std::string& dir) {
    return cpus_of_cpu_max(small_file(dir + "/cpu.max"));
  });
  const size_t first = least_quota("/sys/fs/cgroup/cpu", own_group(lines, "cpu"), [](const std::string& dir) {
    return cpus_of_cfs(small_file(dir + "/cpu.cfs_quota_us"), small_file(dir + "/cpu.cfs_period_us"));
  });
  for (size_t quota : {unified, first})
    if (quota > 0) cpus = std::min(cpus, quota);
  return std::max<size_t>(cpus, 1);
}
