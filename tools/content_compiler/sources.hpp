#pragma once
// Where the content compiler reads the magazine's sources: a content directory, with at most one
// of its files given as text in place of what the directory holds. A tool checks a changed source
// that way before it writes it, and the faults name the real files.
#include <filesystem>
#include <string>

#include "tools/content_compiler/diagnostics.hpp"

namespace content_compiler {

struct Sources {
    std::string dir;                   // as given: every fault's file name starts with it
    std::filesystem::path replaced{};  // relative to dir, e.g. pictures/menu.txt; empty: none
    std::string replaced_text{};
};

// The text of `relative` ("pictures/menu.txt"); a file that cannot be read is a fault and empty.
std::string read_source(const Sources& sources, const std::string& relative, Diagnostics& diagnostics);

// The file name a fault about `relative` gives.
std::string source_name(const Sources& sources, const std::string& relative);

}  // namespace content_compiler
