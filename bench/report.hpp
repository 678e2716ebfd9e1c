#pragma once
// The figures as one table, the reader beside less, each with its goal.
#include <string>

#include "bench/figures.hpp"

namespace bench {

// A Markdown table, readable as it is on a terminal.
std::string figure_table(const RunFigures& reader, const RunFigures& less);

// What did not go as the script planned, if anything.
std::string trouble_notes(const RunFigures& reader, const RunFigures& less);

}  // namespace bench
