/*
 * Reduces text to printable ASCII, tabs and line feeds in one pass, consuming an escape sequence
 * or arrow whole.
 */
#include <cctype>

#include "actions.h"

std::string sanitize_display(const std::string& text) {
  std::string out;
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0x1B && i + 1 < n && text[i + 1] == '[') {
      // A CSI sequence runs up to and including its final letter.
      size_t j = i + 2;
      while (j < n && !std::isalpha(static_cast<unsigned char>(text[j]))) ++j;
      // An unfinished sequence swallows the remaining text.
      i = j < n ? j + 1 : n;
    } else if (c == 0xE2 && i + 2 < n && text[i + 1] == '\x96' &&
               (text[i + 2] == '\xB2' || text[i + 2] == '\xBC')) {
      out += text[i + 2] == '\xB2' ? '^' : 'v';
      i += 3;
    } else {
      out += c == '\t' || c == '\n' || (c >= 0x20 && c <= 0x7E) ? static_cast<char>(c) : '?';
      ++i;
    }
  }
  return out;
}
