#include "csv_logger.h"

#include <cerrno>
#include <cstring>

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

PvCsvOpen PvCsvLogger::open(const std::string& log_path, const std::string& app_name,
                            const std::vector<std::string>& column_names, std::string& err) {
  app = app_name;
  columns = column_names;
  path = log_path;
  pv_make_parent_dirs(path);

  // A FIFO would hang the header check until a writer came, a device is no
  // log, and a link may lead anywhere (a dangling one would be created):
  // all are refused unopened. (A directory fails to open below, as it
  // always has.)
  const std::string not_regular = "logging file " + path + " is not a regular file; refusing to append";
  bool has_header = false, mid_line = false;
  const PvOpened in = pv_open_regular(path, "rb");
  if (in.not_regular) {
    err = not_regular;
    return PvCsvOpen::kRefused;
  }
  if (in.f) {
    std::string line;
    if (read_first_line(in.f, line)) {
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      if (line != header()) {
        err = "logging file " + path + " exists with different header '" + printable(line) + "', expected '" +
              header() + "'; refusing to append/truncate";
        std::fclose(in.f);
        return PvCsvOpen::kRefused;
      }
      has_header = true;
      mid_line = ends_mid_line(in.f);
    }
    std::fclose(in.f);
  }

  const PvOpened opened = pv_open_regular(path, "ab");
  if (opened.not_regular) {
    err = not_regular;
    return PvCsvOpen::kRefused;
  }
  std::FILE* out = opened.f;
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
  lost_rows = 0;
  lost_reason.clear();
  return PvCsvOpen::kOpened;
}

bool PvCsvLogger::log(const std::vector<std::string>& values, const char* event) {
  if (!fp) return true;
  std::fprintf(fp, "%s,%s,%s", pv_utc_timestamp().c_str(), app.c_str(), event);
  for (size_t i = 0; i < columns.size(); ++i)
    std::fprintf(fp, ",%s", i < values.size() ? values[i].c_str() : "");
  std::fputc('\n', fp);
  if (std::fflush(fp) == 0 && !std::ferror(fp)) return true;
  if (lost_rows++ == 0) lost_reason = std::strerror(errno);
  // Later rows try again: the disk may have room by then.
  std::clearerr(fp);
  return false;
}

std::string PvCsvLogger::lost_rows_message() const {
  return app + ": warning: cannot write to logging file " + path + ": " + lost_reason +
         "; rows are being lost";
}

bool PvCsvLogger::close() {
  if (!fp || closed) return true;
  const bool written = log({}, "shutdown");
  std::fclose(fp);
  fp = nullptr;
  closed = true;
  return written;
}
