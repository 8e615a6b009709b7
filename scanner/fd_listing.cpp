#include "fd_listing.h"

#include "owners.h"

std::vector<RowKinds> shown_row_kinds(const char* root, const std::vector<Proc>& rows, int shown) {
  std::vector<RowKinds> kinds;
  for (int i = 0; i < shown; ++i) {
    std::vector<FdEntry> entries;
    std::string error;
    RowKinds k;
    k.readable = list_fds(root, rows[static_cast<size_t>(i)].pid, entries, error);
    k.counts = count_kinds(entries);
    kinds.push_back(k);
  }
  return kinds;
}

bool read_fds_of(const char* root, int pid, std::vector<FdEntry>& entries, Result& r) {
  std::string error;
  if (list_fds(root, pid, entries, error)) return true;
  r.err.push_back(fmt("quorvel: error: cannot read the descriptors of process %d: %s", pid, error.c_str()));
  r.code = 1;
  return false;
}

Result fd_listing_result(const char* root, int pid) {
  Result r;
  std::vector<FdEntry> entries;
  if (read_fds_of(root, pid, entries, r)) r.out = render_fd_listing(entries);
  return r;
}
