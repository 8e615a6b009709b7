// The formats' one table against what reads it: every name the help line
// and the errors list is a format "--format" takes, and "--group-by",
// "--trace", "--deleted" and "--fds" are refused exactly where a format has
// no form for them.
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
    auto parses = [&](std::vector<std::string> args) {
      args.insert(args.end(), {"--format", name});
      ScanOptions o;
      Result r;
      const bool fine = parse_scan_options(args, o, r);
      EXPECT_TRUE(!fine || o.format == entry->format) << name;
      return fine;
    };
    EXPECT_TRUE(parses({})) << name;
    EXPECT_EQ(parses({"--group-by", "comm"}), entry->groups != nullptr) << name;
    EXPECT_EQ(parses({"--trace", "1"}), entry->trace != nullptr) << name;
    EXPECT_EQ(parses({"--deleted"}), entry->listings) << name;
    EXPECT_EQ(parses({"--fds", "1"}), entry->listings) << name;
  }
  for (OutputFormat f : {OutputFormat::kTable, OutputFormat::kJson, OutputFormat::kNdjson, OutputFormat::kProm}) {
    EXPECT_EQ(output_format(f).format, f);
    EXPECT_EQ(listed.count(output_format(f).name), 1u) << output_format(f).name;
  }
  EXPECT_EQ(output_format_names(true).find("table (default), "), 0u);
}

}  // namespace
