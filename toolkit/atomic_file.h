// Replacing a file whole, so that a reader sees the old content or the new,
// never a part: a temporary file in the same directory is written, flushed
// to disk, given its mode and renamed over the name. One implementation per
// platform (atomic_file_posix.cpp, atomic_file_win32.cpp).
#pragma once

#include <string>

// Replaces `path` with `text`, mode `mode` (where the platform has modes).
// A link at `path` is replaced, never followed. False with the reason in
// `err`; then `path` is as it was and no temporary file is left behind.
bool pv_replace_file(const std::string& path, const std::string& text, unsigned mode,
                     std::string& err);
