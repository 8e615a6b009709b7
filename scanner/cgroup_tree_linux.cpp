#include "cgroup_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "proc_files.h"

namespace {

// A tree of groups deeper or larger than this is left to the files.
constexpr int kMaxDepth = 64;
constexpr size_t kMaxGroups = 100000;

bool mounted_as(const char* path, long magic) {
  struct statfs fs;
  return statfs(path, &fs) == 0 && static_cast<long>(fs.f_type) == magic;
}

std::string whole_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each group below `dir` (the group `group`) and the processes it lists,
// into `of`; false when the tree is too large, or holds a group of
// threads, whose domain lists processes whose files name the group of
// their first thread.
bool walk(const std::string& dir, const std::string& group, int depth, size_t& groups,
          std::unordered_map<int, std::string>& of) {
  if (depth > kMaxDepth || ++groups > kMaxGroups) return false;
  const std::string type = whole_file(dir + "/cgroup.type");  // the unified hierarchy's groups below the root
  if (!type.empty() && type != "domain\n") return false;
  std::istringstream procs(whole_file(dir + "/cgroup.procs"));
  int pid;
  while (procs >> pid) of[pid] = group;
  DIR* d = opendir(dir.c_str());
  if (!d) return true;  // gone meanwhile: its processes are read one by one
  bool whole = true;
  while (dirent* e = readdir(d)) {
    if (e->d_type != DT_DIR || e->d_name[0] == '.') continue;
    const std::string below = group == "/" ? "/" + std::string(e->d_name) : group + "/" + e->d_name;
    if (!(whole = walk(dir + "/" + e->d_name, below, depth + 1, groups, of))) break;
  }
  closedir(d);
  return whole;
}

bool read_hierarchy(const char* mount, std::unordered_map<int, std::string>& of) {
  size_t groups = 0;
  return walk(mount, "/", 0, groups, of);
}

}  // namespace

bool read_cgroup_tree(CgroupTree& tree) {
  tree.of.clear();
  char ns[64];
  const ssize_t n = readlink("/proc/self/ns/cgroup", ns, sizeof ns - 1);
  if (n <= 0 || std::string(ns, static_cast<size_t>(n)) != "cgroup:[4026531835]") return false;
  // Which hierarchies there are: every process's file lists the same ones.
  const std::string own = whole_file("/proc/self/cgroup");
  bool unified = false, systemd = false, controllers = false;
  for (const CgroupLine& l : cgroup_lines(own)) {
    unified |= l.hierarchy == CgroupHierarchy::kUnified;
    systemd |= l.hierarchy == CgroupHierarchy::kSystemd;
    controllers |= l.hierarchy == CgroupHierarchy::kController;
  }
  // Without the systemd hierarchy a process in the unified root would be
  // named by a controller's hierarchy, which is not read here.
  if (controllers && !systemd) return false;
  const char* unified_mount = mounted_as("/sys/fs/cgroup", CGROUP2_SUPER_MAGIC)           ? "/sys/fs/cgroup"
                              : mounted_as("/sys/fs/cgroup/unified", CGROUP2_SUPER_MAGIC) ? "/sys/fs/cgroup/unified"
                                                                                          : nullptr;
  if ((unified && !unified_mount) || (systemd && !mounted_as("/sys/fs/cgroup/systemd", CGROUP_SUPER_MAGIC)))
    return false;
  std::unordered_map<int, std::string> in_unified, in_systemd;
  if ((unified && !read_hierarchy(unified_mount, in_unified)) ||
      (systemd && !read_hierarchy("/sys/fs/cgroup/systemd", in_systemd)))
    return false;
  // As parse_cgroup chooses: the unified group below the root, else the
  // systemd hierarchy's.
  for (const auto& [pid, group] : in_unified)
    if (group != "/" || !systemd) tree.of.emplace(pid, group);
  for (const auto& [pid, group] : in_systemd) {
    const auto u = in_unified.find(pid);
    if (!unified || (u != in_unified.end() && u->second == "/")) tree.of.emplace(pid, group);
  }
  // Our own group as both ways tell it, or neither is trusted.
  const auto self = tree.of.find(static_cast<int>(getpid()));
  if (self == tree.of.end() || self->second != parse_cgroup(own)) {
    tree.of.clear();
    return false;
  }
  return true;
}
