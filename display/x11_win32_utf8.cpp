// UTF-8 from callers to the UTF-16 that Win32 takes, and back.
#include "x11_win32_impl.h"

#include <climits>
#include <cstring>

namespace x11_win32 {

// Each conversion calls the Win32 converter twice: once for the size, once to fill a string of
// that size. Null, empty or unconvertible input gives an empty string.
std::wstring widen(const char* text) { return text ? widen(text, std::strlen(text)) : L""; }

std::wstring widen(const char* text, size_t length) {
  if (!text) return {};
  const void* zero = std::memchr(text, 0, length);
  // A zero byte ends the text early: of five bytes "ab", zero, "cd", only two are converted.
  if (zero) length = static_cast<size_t>(static_cast<const char*>(zero) - text);
  // The converter counts in int, so longer text is refused before the cast.
  if (length == 0 || length > INT_MAX) return {};
  const int bytes = static_cast<int>(length);
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, bytes, nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, bytes, &wide[0], n);
  return wide;
}

std::string narrow(const wchar_t* units, int n) {
  if (n <= 0) return {};
  const int m = WideCharToMultiByte(CP_UTF8, 0, units, n, nullptr, 0, nullptr, nullptr);
  if (m <= 0) return {};
  std::string bytes(static_cast<size_t>(m), '\0');
  WideCharToMultiByte(CP_UTF8, 0, units, n, &bytes[0], m, nullptr, nullptr);
  return bytes;
}

}  // namespace x11_win32
