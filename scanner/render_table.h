// The ranked table as text: a pure function of the rows it is given.
#pragma once

#include <string>
#include <vector>

#include "columns.h"
#include "quorvel.h"

// The header and one line for each of the first `shown` of `rows` (already
// ranked), with a warning line under each row at 80 % of its limit or more.
// With `trend`, each row's `prev` (-1: none) gives its trend text. Row i's
// lines end with under[i], where there is one. `chosen` names the columns
// ("-o"); without it the table has the default ones.
std::string render_table(const std::vector<Proc>& rows, int shown, bool trend,
                         const std::vector<std::string>& under = {}, const ChosenColumns& chosen = {});
