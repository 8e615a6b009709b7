// Small file systems of a test's own: a tmpfs mounted in the test
// program's private mount namespace, seen by it and its children only and
// gone with the process, to be filled up or made read-only. Needs root.
#pragma once

#include <string>

// Why the test program cannot have mounts of its own, or empty once it
// has them (the namespace is entered at the first call).
std::string private_mounts_failure();

// A 128 KiB tmpfs at `dir` (created when missing), unmounted when the
// object goes.
class SmallFs {
 public:
  explicit SmallFs(const std::string& dir);
  ~SmallFs();
  SmallFs(const SmallFs&) = delete;
  SmallFs& operator=(const SmallFs&) = delete;

  bool mounted() const { return mounted_; }
  // Writes the file "filler" until the file system has no page left.
  void fill() const;
  bool make_read_only() const;

 private:
  std::string dir_;
  bool mounted_ = false;
};

// A text that starts with `header` and its line feed and fills one page
// exactly, ending in a line feed: on a full tmpfs not one byte more can
// be appended to a file holding it.
std::string full_page_log(const std::string& header);
