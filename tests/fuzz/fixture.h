// What the harnesses share: a private working folder, and a small process
// table laid out as /proc is, so that a run neither reads the real one nor
// leaves files outside its folder.
#pragma once

#include <string>

// A fresh folder of this harness run; removed when the process ends.
const std::string& fuzz_workdir();

// Writes `text` to `path`, replacing it.
void fuzz_write_file(const std::string& path, const std::string& text);

// The whole file, or "" when it cannot be read.
std::string fuzz_read_file(const std::string& path);

// A process table of three processes below fuzz_workdir() (made on the
// first call): "PID/fd/" with a few entries, "PID/comm", "PID/limits", and
// "sys/fs/file-nr". Returns its root.
const std::string& fuzz_proc_root();
