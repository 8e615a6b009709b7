/*
 * Copies a byte string out with its broken UTF-8 replaced. The leading ASCII run is taken over
 * whole; from there each non-ASCII byte goes to the validator, which yields either a length to
 * copy or a count of bytes to skip. One of the two is at least 1, so the scan moves on at every
 * step and ends.
 */
#include "utf8_text.h"

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";

}  // namespace

size_t utf8_sequence_length(const std::string& s, size_t at, size_t& broken) {
  const unsigned char lead = static_cast<unsigned char>(s[at]);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;  // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    broken = 1;
    return 0;
  }
  for (size_t k = 1; k < length; ++k) {
    const size_t i = at + k;
    // Past the end of the string a zero stands in. It fits no range, so a cut sequence fails here
    // without a read beyond the content.
    const unsigned char c = i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
    const bool fits = k == 1 ? c >= low && c <= high : c >= 0x80 && c <= 0xBF;
    if (!fits) {
      // The k bytes before the misfit form one broken part, and the misfit itself is looked at
      // afresh: E2 82 41 gives k = 2, hence one replacement and then "A".
      broken = k;
      return 0;
    }
  }
  return length;
}

std::string utf8_text(const std::string& bytes) {
  size_t i = 0;
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  if (i == bytes.size()) return bytes;  // plain ASCII, the usual name
  std::string text = bytes.substr(0, i);
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      text += bytes[i++];
      continue;
    }
    size_t broken = 0;
    const size_t length = utf8_sequence_length(bytes, i, broken);
    if (length) {
      text.append(bytes, i, length);
      i += length;
    } else {
      text += kReplacement;
      i += broken;
    }
  }
  return text;
}
