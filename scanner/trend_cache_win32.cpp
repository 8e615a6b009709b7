#include <windows.h>

#include <aclapi.h>
#include <io.h>

#include <cstdio>

#include "platform.h"
#include "trend_cache_file.h"

namespace {

// Where the cache goes without a per-user folder. Under Wine this is the
// Linux /tmp, which every user shares.
const char kSharedPlace[] = "/tmp/quorvel.cache";

// Whether the file behind `h` belongs to this process's user. Wine gives
// another Linux user's file an owner that is not ours.
bool owned_by_us(HANDLE h) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &sd) != ERROR_SUCCESS)
    return false;
  bool ours = false;
  HANDLE token;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    union {
      TOKEN_USER user;
      char bytes[256];
    } info;
    DWORD n = 0;
    if (GetTokenInformation(token, TokenUser, &info, sizeof info, &n))
      ours = EqualSid(owner, info.user.User.Sid) != 0;
    CloseHandle(token);
  }
  LocalFree(sd);
  return ours;
}

// The cache in the per-user folder for local data, or empty without one.
std::string local_cache_path() {
  const std::optional<std::string> local = pv_getenv("LOCALAPPDATA");
  if (!local || local->empty()) return "";
  return *local + "\\plendor\\quorvel.cache";
}

}  // namespace

// The per-user folder for local data, so that users and their runs keep
// histories of their own.
std::string trend_cache_without_home() {
  const std::string local = local_cache_path();
  return local.empty() ? kSharedPlace : local;
}

// Only a regular file is read, and outside the per-user folder (HOME, which
// under Wine is the Linux home, or the shared place) only one of our own,
// as on Linux: anything else may be another user's planted history. In the
// per-user folder an elevated run's files belong to the administrators,
// not to the user, and the folder itself is the user's.
bool read_trend_cache_file(const std::string& path, std::string& text) {
  const PvOpened in = pv_open_regular(path, "rb");
  if (!in.f) return false;
  if (path != local_cache_path() &&
      !owned_by_us(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(in.f))))) {
    std::fclose(in.f);
    return false;
  }
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in.f)) > 0) text.append(buf, n);
  std::fclose(in.f);
  return true;
}
