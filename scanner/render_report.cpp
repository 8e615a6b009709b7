#include "render_report.h"

#include "render_json.h"
#include "render_prom.h"
#include "render_table.h"

std::string render_report(OutputFormat format, const Scan& scan, int shown, bool trend,
                          const PromGroups& groups) {
  switch (format) {
    case OutputFormat::kJson:
      return render_json(scan, shown, trend);
    case OutputFormat::kNdjson:
      return render_ndjson(scan, shown, trend);
    case OutputFormat::kProm:
      return render_prom(scan, shown, groups);
    case OutputFormat::kTable:
      break;
  }
  return render_table(scan.rows, shown, trend, types_lines(scan.kinds));
}
