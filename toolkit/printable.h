// Text chosen by whoever owns a process (its name, its descriptors'
// targets, a file's first line) must not reach the terminal of whoever
// reads the report: terminals act on C0 controls, DEL and the C1 controls
// (xterm and VTE take U+009B as CSI), and a stray byte of a broken UTF-8
// sequence can join whatever follows it.
#pragma once

#include <string>

// `text` with every control byte (0x00 to 0x1F, 0x7F), every C1 control
// (U+0080 to U+009F) and every byte of an ill-formed UTF-8 sequence as
// "?"; well-formed text, wide and combining characters among it, stays.
std::string printable(const std::string& text);

// The first `bytes` bytes of printable(text), for a column of that width: a
// character cut there leaves its first bytes without the rest, so they
// print as "?" too.
std::string printable_cut(const std::string& text, size_t bytes);
