/*
 * Walks the catalog lines against the article table. For each distinct key, in table order, it
 * expects that key's line and then takes five lines for every table row with that key. It stops at
 * the first key line that is not where it belongs.
 */
#include "tools/content_compiler/catalog_lines.hpp"

#include <algorithm>

namespace content_compiler {

CatalogLines read_catalog_lines(const std::vector<std::string>& lines) {
    // Reading past the end gives empty strings, so a short catalog yields entries with empty
    // fields rather than an out-of-range access.
    auto line_at = [&](std::size_t i) { return i < lines.size() ? lines[i] : std::string(); };
    // The sections in the order the article table holds them, which is the catalog's order.
    std::vector<std::string_view> keys;
    for (const auto& row : content::article_table) {
        if (std::find(keys.begin(), keys.end(), row.key) == keys.end()) keys.push_back(row.key);
    }
    CatalogLines read;
    std::size_t at = 0;
    for (const std::string_view key : keys) {
        if (line_at(at) != key) {
            read.missing_key = key;
            break;
        }
        ++at;
        for (const auto& row : content::article_table) {
            if (row.key != key) continue;
            read.entries.push_back(
                {&row, at, line_at(at), line_at(at + 1), line_at(at + 2), line_at(at + 3), line_at(at + 4)});
            at += 5;
        }
    }
    read.end = at;
    return read;
}

}  // namespace content_compiler
