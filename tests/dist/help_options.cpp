/*
 * Runs the program in a sandbox, picks the option names out of its help text with regular
 * expressions, and merges two such texts into one result. Two independent helpers read a file and
 * match whole words.
 */
#include "help_options.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "program_runner.h"

namespace {

void read_help(const std::string& text, HelpOptions& h) {
  // The dash must follow a line start, white space or listed punctuation, so "a-file" yields no
  // "-file"; group 2 leaves that leading character out.
  const std::regex option(R"((^|[\s\[(|/,])(--?[A-Za-z][A-Za-z0-9-]*))");
  const std::regex set(R"((^|\s)([a-z]+(\|[a-z]+)+)(?=[\s;,)]|$))");
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::string first;
    for (std::sregex_iterator m(line.begin(), line.end(), option), end; m != end; ++m) {
      h.options.insert((*m)[2]);
      if (first.empty()) first = (*m)[2];
    }
    std::smatch values;
    // Values are filed under the line's first option only: "-t, --theme a|b" puts a and b under
    // "-t".
    if (first.empty() || !std::regex_search(line, values, set)) continue;
    std::istringstream words(values[2].str());
    for (std::string word; std::getline(words, word, '|');) h.values[first].insert(word);
  }
}

}  // namespace

HelpOptions help_options(const std::vector<std::string>& args) {
  Outcome o = Sandbox().run(args);
  if (o.code != 0 || o.out.empty()) throw std::runtime_error("no help text: " + o.err);
  HelpOptions h;
  read_help(o.out, h);
  return h;
}

HelpOptions all_help_options() {
  HelpOptions all = help_options({"--help"});
  const HelpOptions scan = help_options({"--logic", "run", "--help"});
  all.options.insert(scan.options.begin(), scan.options.end());
  for (const auto& [option, values] : scan.values) all.values[option].insert(values.begin(), values.end());
  return all;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool has_word(const std::string& text, const std::string& word) {
  auto inside = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
  // A rejected hit only moves the search on: for "--theme" in "--theme-x --theme", the hit at 0
  // fails on the hyphen after it, and the one at 10 matches.
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const size_t after = at + word.size();
    if ((at == 0 || !inside(text[at - 1])) && (after == text.size() || !inside(text[after])))
      return true;
  }
  return false;
}
