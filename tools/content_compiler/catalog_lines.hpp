#pragma once
// The catalog text's shape, read in one place for the content compiler and the art tools: the
// sections in the order the article table holds them, each its key line, then five lines an
// entry (marker, title, author, description, line count). Lines are in code page 437, without
// their line ends.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "content/article_table.hpp"

namespace content_compiler {

struct CatalogEntry {
    const content::ArticleTableRow* row;  // the entry the article table holds in this place
    std::size_t marker_line;              // 0-based index of its marker line
    std::string marker;
    std::string title;
    std::string author;
    std::string description;
    std::string count;
};

struct CatalogLines {
    std::vector<CatalogEntry> entries;  // up to the first section key line not where it belongs
    std::size_t end = 0;                // index one past the last line read
    std::string_view missing_key{};     // that section's key; empty when every key line is there
};

// Lines past the end read as empty; what lies past the last entry is left to the caller.
CatalogLines read_catalog_lines(const std::vector<std::string>& lines);

}  // namespace content_compiler
