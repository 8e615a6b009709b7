/*
 * Looks up the chosen format's entry and calls its report function.
 */
#include "render_report.h"

std::string render_report(OutputFormat format, const Scan& scan, int shown, bool trend) {
  return output_format(format).report(scan, shown, trend);
}
