// UTF-8 from callers to the UTF-16 that Win32 takes.
#include "x11_win32_impl.h"

namespace x11_win32 {

std::wstring widen(const char* text) {
  if (!text) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], n);
  wide.pop_back();  // the terminating zero
  return wide;
}

}  // namespace x11_win32
