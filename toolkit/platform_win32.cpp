#include <windows.h>

#include <direct.h>
#include <cerrno>
#include <cstdlib>

#include "path_kind_win32.h"
#include "platform.h"
#include "utf16.h"

std::wstring pv_widen(const std::string& utf8) {
  // The length is passed in, so n counts no terminator; empty input or a failure gives 0 and an
  // empty string.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  if (n > 0)
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
  return wide;
}

std::string pv_narrow(const wchar_t* utf16) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16, -1, nullptr, 0, nullptr, nullptr);
  // With -1 the count includes the NUL: "ab" gives 3. An empty string gives 1 and a failure 0;
  // both return empty.
  if (n <= 1) return std::string();
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16, -1, &utf8[0], n, nullptr, nullptr);
  utf8.pop_back();  // the terminating NUL
  return utf8;
}

std::FILE* pv_fopen(const std::string& path, const char* mode) {
  return _wfopen(pv_widen(path).c_str(), pv_widen(mode).c_str());
}

bool pv_mkdir(const std::string& dir) { return _wmkdir(pv_widen(dir).c_str()) == 0; }

bool pv_is_dir_separator(char c) { return c == '/' || c == '\\'; }

std::optional<std::string> pv_getenv(const char* name) {
  const wchar_t* v = _wgetenv(pv_widen(name).c_str());
  if (!v) return std::nullopt;
  return pv_narrow(v);
}

std::tm pv_gmtime(std::time_t t) {
  std::tm utc{};
  // The Microsoft gmtime_s takes the result first and the time second.
  gmtime_s(&utc, &t);
  return utc;
}

// Wine shows a link to a file as the file itself and a dangling link as
// nothing, so there only links to folders are refused; FIFOs and devices
// are told by their handle's type.
PvOpened pv_open_regular(const std::string& path, const char* mode) {
  PvOpened opened;
  const PvPathKind kind = pv_path_kind(pv_widen(path));
  if (kind == PvPathKind::kLink || kind == PvPathKind::kFifo || kind == PvPathKind::kDevice ||
      kind == PvPathKind::kUnknown) {
    opened.not_regular = true;
    return opened;
  }
  if (kind == PvPathKind::kDirectory) {
    errno = EISDIR;
    return opened;
  }
  opened.f = pv_fopen(path, mode);
  return opened;
}
