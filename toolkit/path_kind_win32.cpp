#include "path_kind_win32.h"

#include <windows.h>

PvPathKind pv_path_kind(const std::wstring& path) {
  const DWORD attrs = GetFileAttributesW(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    const DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return PvPathKind::kAbsent;
    // Wine says "invalid parameter" for a FIFO or a device: the handle below
    // tells which.
  } else if (attrs & FILE_ATTRIBUTE_REPARSE_POINT) {
    return PvPathKind::kLink;
  } else if (attrs & FILE_ATTRIBUTE_DIRECTORY) {
    return PvPathKind::kDirectory;
  }
  // No access asked: the handle only answers what it is.
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return attrs == INVALID_FILE_ATTRIBUTES ? PvPathKind::kUnknown : PvPathKind::kRegular;
  const DWORD type = GetFileType(h);
  CloseHandle(h);
  switch (type) {
    case FILE_TYPE_DISK: return PvPathKind::kRegular;
    case FILE_TYPE_PIPE: return PvPathKind::kFifo;
    case FILE_TYPE_CHAR: return PvPathKind::kDevice;
    default: return PvPathKind::kUnknown;
  }
}

const char* pv_not_regular_text(PvPathKind kind) {
  switch (kind) {
    case PvPathKind::kLink: return "a symbolic link, not a regular file";
    case PvPathKind::kFifo: return "a FIFO, not a regular file";
    case PvPathKind::kDevice: return "a character device, not a regular file";
    default: return "not a regular file";
  }
}
