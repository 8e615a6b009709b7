/*
 * Reads descriptors with list_fds, gets the socket tables of the process's network namespace, and
 * hands both on to be classified and rendered. The entries come first because the table lookup
 * takes them. A failed read ends a single-process report, but only marks its row among several.
 */
#include "fd_listing.h"

#include "csv_common.h"

#include "net_namespaces.h"
#include "owners.h"
#include "render_json.h"

std::vector<RowKinds> shown_row_kinds(const char* root, const std::vector<Proc>& rows, int shown) {
  std::vector<RowKinds> kinds;
  NetNamespaces namespaces(root);
  // The index is unchecked, so `shown` must not exceed rows.size(); zero or less gives an empty
  // result.
  for (int i = 0; i < shown; ++i) {
    const int pid = rows[static_cast<size_t>(i)].pid;
    std::vector<FdEntry> entries;
    std::string error;
    RowKinds k;
    k.readable = list_fds(root, pid, entries, error);
    // After a failed read the types line ignores these counts, as it tests `readable` first.
    k.counts = count_kinds(entries, namespaces.tables_for(pid, entries));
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

std::map<int, std::string> fd_keys_of(const char* root, int pid) {
  std::map<int, std::string> keys;
  std::vector<FdEntry> entries;
  // Takes the error and exit code and is dropped, so an unreadable process looks like one without
  // descriptors.
  Result unread;
  if (!read_fds_of(root, pid, entries, unread)) return keys;
  NetNamespaces namespaces(root);
  const SocketTable* sockets = namespaces.tables_for(pid, entries);
  for (const FdEntry& e : entries) keys[e.fd] = describe_fd(e, sockets).key;
  return keys;
}

Result fd_listing_result(const char* root, int pid, OutputFormat format, bool summary) {
  Result r;
  std::vector<FdEntry> entries;
  if (!read_fds_of(root, pid, entries, r)) return r;
  NetNamespaces namespaces(root);
  const SocketTable* sockets = namespaces.tables_for(pid, entries);
  const bool one_line_each = format == OutputFormat::kNdjson;
  if (format == OutputFormat::kTable)
    r.out = summary ? render_summary(summarize(entries, sockets)) : render_fd_listing(entries, sockets);
  else if (summary)
    r.out = render_summary_json(pv_utc_timestamp(), pid, summarize(entries, sockets), one_line_each);
  else
    r.out = render_fds_json(pv_utc_timestamp(), pid, entries, sockets, one_line_each);
  return r;
}
