#include "printable.h"

#include "utf8_text.h"

std::string printable(const std::string& text) {
  std::string s;
  s.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      s += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
      ++i;
      continue;
    }
    size_t broken = 0;
    const size_t length = utf8_sequence_length(text, i, broken);
    if (length == 0) {
      s.append(broken, '?');
      i += broken;
    } else if (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      s += '?';  // U+0080 to U+009F
      i += length;
    } else {
      s.append(text, i, length);
      i += length;
    }
  }
  return s;
}

std::string printable_cut(const std::string& text, size_t bytes) {
  return printable(printable(text).substr(0, bytes));
}
