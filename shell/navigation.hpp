#pragma once
// The navigation state that the shell, the menus and the catalog readers share. Everything is
// allocated for the whole run and starts zero or empty.
#include <array>
#include <cstdint>

#include "files/files.hpp"
#include "base/short_string.hpp"

namespace navigation {

inline constexpr int list_slots = 20;

struct State {
    std::uint8_t last_key = 0;
    std::uint8_t chosen_item = 0;     // main-menu item 1-7, then the chosen entry number
    std::uint8_t list_selection = 0;  // 1-based
    std::uint8_t entry_count = 0;
    ShortString<60> section_key;
    std::array<ShortString<30>, list_slots + 1> list_titles;  // slots 1-20; 0 unused
    std::array<ShortString<78>, list_slots + 1> list_descriptions;
    ShortString<30> entry_title;
    ShortString<30> entry_author;
    // Also the catalog readers' entry counter: both count in this byte.
    std::uint8_t entry_line_count = 0;
    files::TextFile catalog_file;
};

inline State state;

inline void reset_state() { state = State{}; }

}  // namespace navigation
