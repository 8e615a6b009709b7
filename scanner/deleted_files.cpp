/*
 * Walks the descriptors of the process rows, keeps the regular files whose link ends in the
 * deleted mark, and renders them as a table or JSON. The table lists every such descriptor, while
 * its total counts a device and inode pair once, so the SIZE column can add up to more than the
 * last line.
 */
#include "deleted_files.h"

#include <algorithm>
#include <set>
#include <utility>

#include "fd_kinds.h"
#include "owners.h"
#include "printable.h"
#include "render_json.h"

namespace {

constexpr char kSuffix[] = " (deleted)";

// The kernel marks every removed file's link so; only those are worth a stat.
bool marked_deleted(const std::string& target) {
  // The length test comes first because the subtraction would wrap around on a shorter link.
  return target.size() >= sizeof kSuffix - 1 &&
         target.compare(target.size() - (sizeof kSuffix - 1), std::string::npos, kSuffix) == 0;
}

}  // namespace

std::vector<DeletedFile> deleted_files(const char* root, std::vector<Proc>& rows) {
  std::vector<DeletedFile> files;
  for (Proc& p : rows) {
    std::vector<FdEntry> entries;
    std::string error;
    if (!list_fds(root, p.pid, entries, error, marked_deleted)) continue;
    bool named = p.comm[0] != '\0';
    for (const FdEntry& e : entries) {
      // A link can end in the mark without being a removed file on disk, as a memfd's does, so
      // kind and type are checked too.
      if (describe_fd(e, nullptr).kind != "deleted" || e.type != FileType::kRegular) continue;
      // The name is read only once the process turns out to hold such a file, and at most once
      // here, even if the read leaves it empty.
      if (!named) read_proc_comm(root, p);
      named = true;
      files.push_back({p.pid, p.comm, e.fd, e.size, e.target.substr(0, e.target.size() - (sizeof kSuffix - 1)),
                       e.device, e.inode});
    }
  }
  std::sort(files.begin(), files.end(), [](const DeletedFile& a, const DeletedFile& b) {
    if (a.size != b.size) return a.size > b.size;
    return a.pid != b.pid ? a.pid < b.pid : a.fd < b.fd;
  });
  return files;
}

DeletedTotal deleted_total(const std::vector<DeletedFile>& files) {
  DeletedTotal total;
  // Inode numbers repeat across devices, so only the pair tells two files apart.
  std::set<std::pair<unsigned long long, unsigned long long>> seen;
  for (const DeletedFile& f : files) {
    if (!seen.insert({f.device, f.inode}).second) continue;
    ++total.files;
    total.bytes += f.size;
  }
  return total;
}

std::string human_size(long long bytes) {
  static const char kUnits[] = "KMGTPE";
  if (bytes < 1024) return fmt("%lldB", bytes);
  double value = static_cast<double>(bytes);
  size_t unit = 0;
  // Divides until the value is below 1024 or the last letter is reached: 1536 gives 1.5K, while
  // 10200 gives 9.96 and prints as 10K.
  for (value /= 1024; value >= 1024 && unit + 1 < sizeof kUnits - 1; ++unit) value /= 1024;
  // Below what would print as 10.0, one decimal.
  return value < 9.95 ? fmt("%.1f%c", value, kUnits[unit]) : fmt("%.0f%c", value, kUnits[unit]);
}

std::string render_deleted(const std::vector<DeletedFile>& files) {
  std::string out = fmt("%-6s %-20s %6s %21s  %s\n", "PID", "COMMAND", "FD", "SIZE", "PATH");
  for (const DeletedFile& f : files)
    out += fmt("%-6d %-20.20s %6d %14lld %6s  %s\n", f.pid, printable_cut(f.comm, 20).c_str(), f.fd, f.size,
               human_size(f.size).c_str(), printable(f.path).c_str());
  const DeletedTotal total = deleted_total(files);
  out += fmt("%d deleted %s %s (%lld bytes)\n", total.files, total.files == 1 ? "file holds" : "files hold",
             human_size(total.bytes).c_str(), total.bytes);
  return out;
}

Result deleted_result(const ScanOptions& o, const char* root, Scan& scan) {
  const std::vector<DeletedFile> files = deleted_files(root, scan.rows);
  Result r;
  if (o.format == OutputFormat::kTable)
    r.out = render_deleted(files);
  else
    r.out = render_deleted_json(scan.time, files, deleted_total(files), o.format == OutputFormat::kNdjson);
  return r;
}
