// Command names are bytes chosen by whoever owns the process; the formats
// for scripts and monitoring carry them as Unicode text.
#pragma once

#include <string>

// `bytes` with every ill-formed UTF-8 sequence (stray continuation bytes,
// overlong forms, surrogates, values past U+10FFFF, cut sequences) replaced
// by U+FFFD, one per maximal ill-formed part; well-formed text is unchanged.
std::string utf8_text(const std::string& bytes);
