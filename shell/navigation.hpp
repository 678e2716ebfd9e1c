#pragma once
// The navigation state's shape. The state itself is the shell's own, private to shell.cpp: it
// hands the menus and the catalog readers what they need by argument and keeps what they give
// back. Everything is allocated for the whole run and starts zero or empty.
#include <cstdint>

#include "base/short_string.hpp"
#include "catalog/catalog.hpp"
#include "files/files.hpp"

namespace navigation {

struct State {
    std::uint8_t last_key = 0;
    std::uint8_t menu_item = 0;       // the main-menu item 1-7 last left with Enter or Esc
    std::uint8_t chosen_entry = 0;    // the entry last opened from the list
    std::uint8_t list_selection = 0;  // 1-based
    std::uint8_t entry_count = 0;
    ShortString<60> section_key;
    catalog::TitleSlots list_titles;
    catalog::DescriptionSlots list_descriptions;
    ShortString<30> entry_title;
    ShortString<30> entry_author;
    std::uint8_t entry_line_count = 0;
    files::TextFile catalog_file;
};

}  // namespace navigation
