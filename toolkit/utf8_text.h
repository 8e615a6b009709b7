// Command names are bytes chosen by whoever owns the process; the formats
// for scripts and monitoring carry them as Unicode text, the terminal as
// printable text.
#pragma once

#include <cstddef>
#include <string>

// The length of the well-formed sequence that begins at s[at] (not ASCII),
// after the Unicode standard's table of well-formed byte sequences; 0 when
// it is ill-formed, with `broken` set to the bytes of its maximal
// ill-formed part.
size_t utf8_sequence_length(const std::string& s, size_t at, size_t& broken);

// `bytes` with every ill-formed UTF-8 sequence (stray continuation bytes,
// overlong forms, surrogates, values past U+10FFFF, cut sequences) replaced
// by U+FFFD, one per maximal ill-formed part; well-formed text is unchanged.
std::string utf8_text(const std::string& bytes);
