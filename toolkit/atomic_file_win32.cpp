/*
 * Writes a temporary file beside the target through C stdio, then has MoveFileExW put it in place;
 * a failure at either stage removes the temporary.
 */
#include "atomic_file.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <io.h>

#include "platform.h"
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

}  // namespace

// Windows has no file modes to give; MoveFileEx replaces the name in one step.
bool pv_replace_file(const std::string& path, const std::string& text, unsigned,
                     std::string& err) {
  // The process id keeps two processes saving the same path out of one temporary: process 1234
  // uses path.tmp1234.
  const std::string temp = path + ".tmp" + std::to_string(GetCurrentProcessId());
  std::FILE* f = pv_fopen(temp, "wb");
  if (!f) {
    err = std::strerror(errno);
    return false;
  }
  // fflush hands the C buffer to the system before _commit forces it to disk; the other way round,
  // buffered bytes would miss the commit.
  bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size() &&
                 std::fflush(f) == 0 && _commit(_fileno(f)) == 0;
  // fclose stands first so that && cannot skip it after a failed write; Windows would not remove a
  // file still open.
  written = std::fclose(f) == 0 && written;
  if (!written) {
    err = std::strerror(errno);
    _wremove(pv_widen(temp).c_str());
    return false;
  }
  if (!MoveFileExW(pv_widen(temp).c_str(), pv_widen(path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    err = last_error_text();
    _wremove(pv_widen(temp).c_str());
    return false;
  }
  return true;
}
