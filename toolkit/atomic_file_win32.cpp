#include "atomic_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "path_kind_win32.h"
#include "platform.h"
#include "temp_names.h"
#include "utf16.h"

namespace {

std::string last_error_text() {
  char buf[256] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 GetLastError(), 0, buf, sizeof buf, nullptr);
  size_t n = std::strlen(buf);
  while (n > 0 && (buf[n - 1] == '\r' || buf[n - 1] == '\n' || buf[n - 1] == '.')) buf[--n] = '\0';
  return buf;
}

ULONGLONG ticks(const FILETIME& t) {
  return static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}

// Removes the files that a killed run left under `prefix` in `dir`, once
// they are old enough to belong to no live run. Windows has no unnamed
// files, so this is what keeps killed runs from piling them up.
void remove_stale(const std::string& dir, const std::string& prefix) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pv_widen(dir + prefix + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  FILETIME now_ft;
  GetSystemTimeAsFileTime(&now_ft);
  const ULONGLONG now = ticks(now_ft), stale = 10000000ULL * kPvStaleTempSeconds;
  do {
    const std::string name = pv_narrow(found.cFileName);
    if (pv_is_temp_name(name, prefix) && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        now > ticks(found.ftLastWriteTime) + stale)
      DeleteFileW(pv_widen(dir + name).c_str());
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

// A new file under a free name of `prefix` in `dir` (the name in `temp`),
// written and flushed to disk; false with errno set (the C runtime's
// texts are the ones the Linux build gives).
bool write_temp(const std::string& dir, const std::string& prefix, const std::string& text,
                std::string& temp) {
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = dir + pv_temp_name(prefix);
    fd = _wsopen(pv_widen(temp).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYRW,
                 _S_IREAD | _S_IWRITE);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    temp.clear();
    return false;
  }
  bool ok = true;
  for (size_t done = 0; ok && done < text.size();) {
    const unsigned chunk = static_cast<unsigned>(std::min<size_t>(text.size() - done, 1 << 20));
    const int n = _write(fd, text.data() + done, chunk);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && _commit(fd) == 0;
  const int saved = errno;
  ok = _close(fd) == 0 && ok;
  if (!ok && errno == 0) errno = saved;
  return ok;
}

}  // namespace

// Windows has no file modes to give; MoveFileEx replaces the name in one step.
PvReplaced pv_replace_file(const std::string& path, const std::string& text, unsigned,
                           std::string& err, PvReplaceAt at) {
  size_t cut = 0;
  for (size_t k = 0; k < path.size(); ++k)
    if (pv_is_dir_separator(path[k])) cut = k + 1;
  const std::string dir = path.substr(0, cut), base = path.substr(cut);
  const PvPathKind kind = base.empty() ? PvPathKind::kDirectory : pv_path_kind(pv_widen(path));
  if (kind == PvPathKind::kDirectory) {
    err = std::strerror(EISDIR);
    return PvReplaced::kFailed;
  }
  if (kind != PvPathKind::kAbsent && kind != PvPathKind::kRegular &&
      at == PvReplaceAt::kRegularOnly) {
    err = pv_not_regular_text(kind);
    return PvReplaced::kRefused;
  }
  const std::string prefix = pv_temp_prefix(base);
  remove_stale(dir, prefix);
  std::string temp;
  if (!write_temp(dir, prefix, text, temp)) {
    err = std::strerror(errno);
    if (!temp.empty()) DeleteFileW(pv_widen(temp).c_str());
    return PvReplaced::kFailed;
  }
  if (!MoveFileExW(pv_widen(temp).c_str(), pv_widen(path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    err = last_error_text();
    DeleteFileW(pv_widen(temp).c_str());
    return PvReplaced::kFailed;
  }
  return PvReplaced::kDone;
}
