// The options the built program's two help texts name, read from the
// program itself so the checks of the manual page and the completions
// follow every option that lands.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

struct HelpOptions {
  std::set<std::string> options;  // "-n", "--theme", ...
  // An option whose help line spells a closed set of values ("a|b|c").
  std::map<std::string, std::set<std::string>> values;
};

// The options of one help text: the built program's output for `args`.
HelpOptions help_options(const std::vector<std::string>& args);

// `quorvel --help` and `quorvel --logic run --help` together.
HelpOptions all_help_options();

// The whole file; empty when it cannot be read.
std::string read_text(const std::string& path);

// `word` in `text` with no letter, digit or hyphen right before or after it.
bool has_word(const std::string& text, const std::string& word);
