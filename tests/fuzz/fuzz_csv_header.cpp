// The console log's check of an existing file: the file holds the input's
// bytes. It is appended to only when its first line is the log's header
// (then it ends in a line feed before any row), and otherwise left exactly
// as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "csv_logger.h"
#include "fixture.h"

namespace {

const char kHeader[] = "timestamp,app,event,allocated_fds,unused_fds,max_fds";

// The first line as the header check sees it: at most 4095 bytes with its
// line feed, any line feeds and carriage returns at its end dropped.
std::string first_line(const std::string& text) {
  std::string line = text.substr(0, 4095);
  const size_t nl = line.find('\n');
  if (nl != std::string::npos) line.resize(nl + 1);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz_workdir() + "/log.csv";
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz_write_file(path, text);
  PvCsvLogger log;
  std::string err;
  const PvCsvOpen opened =
      log.open(path, "quorvel", {"allocated_fds", "unused_fds", "max_fds"}, err);
  const std::string now = fuzz_read_file(path);
  if (text.empty()) {
    if (opened != PvCsvOpen::kOpened || now != std::string(kHeader) + "\n") abort();
  } else if (first_line(text) == kHeader) {
    const std::string want = text.back() == '\n' ? text : text + "\n";
    if (opened != PvCsvOpen::kOpened || now != want) abort();
  } else {
    if (opened != PvCsvOpen::kRefused || now != text || err.empty()) abort();
  }
  return 0;
}
