// The names of the temporary files a whole-file replacement writes beside
// its target: "." + the target's name + "." + six letters or digits, with
// the target's name cut so that the whole always fits a directory entry.
// A run killed between creating one and renaming it leaves it behind, so a
// later replacement of the same target removes its own stale ones.
#pragma once

#include <string>

// Seconds after which a temporary of ours counts as left behind: a write
// takes far less, so no live run's file is taken.
constexpr long kPvStaleTempSeconds = 60;

// "." + `base` (cut at a character boundary to fit) + ".".
std::string pv_temp_prefix(const std::string& base);

// `prefix` + six random letters and digits.
std::string pv_temp_name(const std::string& prefix);

// Whether `name` is a temporary of `prefix`: the prefix and six letters or
// digits, nothing else.
bool pv_is_temp_name(const std::string& name, const std::string& prefix);
