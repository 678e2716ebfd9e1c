#pragma once
// The magazine's sections, one row per main-menu item: the label the menu slides in, the catalog's
// section key line, and how many entries the section holds. The menu, the shell, the content
// compiler and the benches read them here; the counts are checked against the article table.
#include <array>
#include <cstdint>
#include <string_view>

#include "content/article_table.hpp"

namespace content {

struct Section {
    std::string_view label;  // as the main menu shows it
    std::string_view key;    // the catalog's section key line
    std::uint8_t entry_count;
};

// Items 1-6; item 7 leaves the program.
inline constexpr std::array<Section, 6> sections = {{
    {" intr0 ", "intro", 2},
    {"art1cls", "arti", 10},
    {"1ntrvws", "inter", 3},
    {"rev1ews", "packs", 1},
    {"artw0rk", "asc11", 12},
    {"  bbs  ", "bb5", 7},
}};

inline constexpr std::uint8_t exit_item = 7;
inline constexpr std::string_view exit_label = "  x1t  ";
inline constexpr std::uint8_t menu_items = exit_item;

// The label of main-menu item 1-7.
constexpr std::string_view menu_label(std::uint8_t item) {
    return item >= 1 && item <= sections.size() ? sections[item - 1U].label : exit_label;
}

// Every section's entries 1..entry_count have a row in the article table, and it has no others:
// the list never offers an entry the viewer cannot find.
constexpr bool sections_match_article_table() {
    std::size_t rows = 0;
    for (const Section& section : sections) {
        for (std::uint16_t entry = 1; entry <= section.entry_count; ++entry) {
            int found = 0;
            for (const ArticleTableRow& row : article_table) found += row.key == section.key && row.entry == entry;
            if (found != 1) return false;
            ++rows;
        }
    }
    return rows == article_table.size();
}
static_assert(sections_match_article_table(), "the section table's entry counts disagree with the article table");

}  // namespace content
