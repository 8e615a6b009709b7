// The formats' one table against what reads it: every name the help line
// and the errors list is a format "--format" takes, and "--group-by" is
// refused exactly where a format has no form for groups.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "output_formats.h"
#include "scan_options.h"

namespace {

TEST(OutputFormats, TheListedNamesAreTheFormatsTheParserTakes) {
  std::string names = output_format_names(false);
  for (std::string word : {" or ", ", "})
    for (size_t at; (at = names.find(word)) != std::string::npos;) names.replace(at, word.size(), " ");
  std::istringstream words(names);
  std::set<std::string> listed;
  for (std::string name; words >> name;) {
    listed.insert(name);
    const OutputFormatEntry* entry = output_format_named(name);
    ASSERT_TRUE(entry) << name;
    EXPECT_EQ(&output_format(entry->format), entry) << name;
    ScanOptions o;
    Result r;
    EXPECT_TRUE(parse_scan_options({"--format", name}, o, r)) << name;
    EXPECT_EQ(o.format, entry->format) << name;
    const bool grouped = parse_scan_options({"--group-by", "comm", "--format", name}, o, r);
    EXPECT_EQ(grouped, entry->groups != nullptr) << name;
  }
  for (OutputFormat f : {OutputFormat::kTable, OutputFormat::kJson, OutputFormat::kNdjson, OutputFormat::kProm}) {
    EXPECT_EQ(output_format(f).format, f);
    EXPECT_EQ(listed.count(output_format(f).name), 1u) << output_format(f).name;
  }
  EXPECT_EQ(output_format_names(true).find("table (default), "), 0u);
}

}  // namespace
