// Replacing a file whole, so that a reader sees the old content or the new,
// never a part: a temporary file in the same directory (unnamed where the
// file system allows) is written, flushed to disk, given its mode and
// renamed over the name. One implementation per platform
// (atomic_file_posix.cpp, atomic_file_win32.cpp).
#pragma once

#include <string>

// What may stand at the name to be replaced. A name the user gave is
// replaced only where it is a regular file (or nothing): a device, a FIFO
// or a link there is not ours to turn into a file. A name of the program's
// own (the trend cache) is replaced whatever stands there, never written
// through.
enum class PvReplaceAt { kRegularOnly, kAnyFile };

enum class PvReplaced {
  kDone,
  kRefused,  // something at the name that `at` does not allow; untouched
  kFailed,   // the system refused (no space, no right, no directory)
};

// Replaces `path` with `text`, mode `mode` (where the platform has modes).
// Otherwise the reason in `err`; then `path` is as it was and no temporary
// file is left behind. Temporaries a killed run left beside `path` are
// removed once they are older than a minute.
PvReplaced pv_replace_file(const std::string& path, const std::string& text, unsigned mode,
                           std::string& err, PvReplaceAt at = PvReplaceAt::kRegularOnly);
