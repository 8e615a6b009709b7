#include "console_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "csv_common.h"

static const char kHeader[] = "timestamp,app,event,allocated_fds,unused_fds,max_fds";

static FILE* console_logic_log_fp = nullptr;
static std::string console_logic_log_path;

static void write_row(const char* event) {
  std::fprintf(console_logic_log_fp, "%s,quorvel,%s,,,\n", pv_utc_timestamp().c_str(), event);
  std::fflush(console_logic_log_fp);
}

void console_logic_log_close() {
  if (!console_logic_log_fp) return;
  write_row("shutdown");
  std::fclose(console_logic_log_fp);
  console_logic_log_fp = nullptr;
}

enum class Header { kMissing, kPresent, kOther };

// The first line of an existing file, cut at its first CR or LF.
static Header check_header(const std::string& path, std::string& found) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return Header::kMissing;
  char line[4096];
  bool got = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  if (!got) return Header::kMissing;
  line[std::strcspn(line, "\r\n")] = '\0';
  found = line;
  return found == kHeader ? Header::kPresent : Header::kOther;
}

bool console_log_step(const std::string& path, Result& r) {
  pv_make_parent_dirs(path);
  std::string found;
  Header header = check_header(path, found);
  if (header == Header::kOther) {
    r.err.push_back(fmt("quorvel: error: logging file %s exists with different header '%s', "
                        "expected '%s'; refusing to append/truncate",
                        path.c_str(), found.c_str(), kHeader));
    r.code = 2;
    return false;
  }
  if (!console_logic_log_fp || console_logic_log_path != path) {
    console_logic_log_close();
    console_logic_log_fp = std::fopen(path.c_str(), "ab");
    if (!console_logic_log_fp) {
      r.err.push_back(fmt("quorvel: error: cannot open logging file %s", path.c_str()));
      r.code = 2;
      return false;
    }
    console_logic_log_path = path;
    if (header == Header::kMissing) {
      std::fprintf(console_logic_log_fp, "%s\n", kHeader);
      std::fflush(console_logic_log_fp);
    }
    std::atexit(console_logic_log_close);
  }
  write_row("sample");
  return true;
}
