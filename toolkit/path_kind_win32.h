// What stands at a path on Windows, looked at without following a final
// link and without opening it for reading or writing (under Wine a path
// may name a Linux FIFO or device, which an open for reading would wait on).
#pragma once

#include <string>

enum class PvPathKind { kAbsent, kRegular, kDirectory, kLink, kFifo, kDevice, kUnknown };

PvPathKind pv_path_kind(const std::wstring& path);

// "a FIFO, not a regular file" and the like, for a refusal.
const char* pv_not_regular_text(PvPathKind kind);
