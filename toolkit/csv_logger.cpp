#include "csv_logger.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "csv_common.h"
#include "platform.h"
#include "printable.h"

PvCsvLogger g_logger;

std::string PvCsvLogger::header() const {
  std::string h = "timestamp,app,event";
  for (const std::string& column : columns) h += "," + column;
  return h;
}

// The first line of `f` with its line feed, at most 4095 bytes; false for an
// empty file. Read byte by byte so a NUL inside the line is compared too.
static bool read_first_line(std::FILE* f, std::string& line) {
  int c;
  while (line.size() < 4095 && (c = std::getc(f)) != EOF) {
    line += static_cast<char>(c);
    if (c == '\n') break;
  }
  return !line.empty();
}

// Whether the file's last byte is something other than a line feed, so that
// a row appended right away would run on into the last line.
static bool ends_mid_line(std::FILE* f) {
  return std::fseek(f, -1, SEEK_END) == 0 && std::getc(f) != '\n';
}

PvCsvOpen PvCsvLogger::open(const std::string& path, const std::string& app_name,
                            const std::vector<std::string>& column_names, std::string& err) {
  app = app_name;
  columns = column_names;
  pv_make_parent_dirs(path);

  // A FIFO would hang the header check until a writer came, and a device
  // is no log; both are refused before anything opens them. (A directory
  // fails to open below, as it always has.)
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    err = "logging file " + path + " is not a regular file; refusing to append";
    return PvCsvOpen::kRefused;
  }

  bool has_header = false, mid_line = false;
  if (std::FILE* in = pv_fopen(path, "rb")) {
    std::string line;
    if (read_first_line(in, line)) {
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      if (line != header()) {
        err = "logging file " + path + " exists with different header '" + printable(line) + "', expected '" +
              header() + "'; refusing to append/truncate";
        std::fclose(in);
        return PvCsvOpen::kRefused;
      }
      has_header = true;
      mid_line = ends_mid_line(in);
    }
    std::fclose(in);
  }

  std::FILE* out = pv_fopen(path, "ab");
  if (!out) {
    err = "cannot open logging file " + path + ": " + std::strerror(errno);
    return PvCsvOpen::kCannotOpen;
  }
  // A header that cannot be written leaves a file no later run would accept,
  // so that is a failed open rather than a log that silently loses its rows.
  bool written = has_header ? (!mid_line || std::fputc('\n', out) != EOF)
                            : std::fprintf(out, "%s\n", header().c_str()) >= 0;
  if (!written || std::fflush(out) != 0) {
    err = "cannot open logging file " + path + ": " + std::strerror(errno);
    std::fclose(out);
    return PvCsvOpen::kCannotOpen;
  }
  fp = out;
  closed = false;
  return PvCsvOpen::kOpened;
}

void PvCsvLogger::log(const std::vector<std::string>& values, const char* event) {
  if (!fp) return;
  std::fprintf(fp, "%s,%s,%s", pv_utc_timestamp().c_str(), app.c_str(), event);
  for (size_t i = 0; i < columns.size(); ++i)
    std::fprintf(fp, ",%s", i < values.size() ? values[i].c_str() : "");
  std::fputc('\n', fp);
  std::fflush(fp);
}

void PvCsvLogger::close() {
  if (!fp || closed) return;
  log({}, "shutdown");
  std::fclose(fp);
  fp = nullptr;
  closed = true;
}
