#pragma once
// The main menu (a sliding seven-letter label and the help picture) and the section list. Each
// runs until Enter or Esc and hands back that key and the item it was left on.
#include <cstdint>

#include "catalog/catalog.hpp"

namespace menus {

struct Choice {
    std::uint8_t key = 0;   // Enter or Esc
    std::uint8_t item = 0;  // the main-menu item 1-7, or the list's entry number
};

// Runs on menu_screen from item 1.
Choice run_main_menu();

// Runs on list_screen over `entry_count` entries from `selection`, which it moves and leaves on
// the entry chosen.
Choice run_section_list(const catalog::TitleSlots& titles, const catalog::DescriptionSlots& descriptions,
                        std::uint8_t entry_count, std::uint8_t& selection);

// Shows the help picture until a key is waiting, discards that key, and leaves the screen memory
// cleared for the caller to put its own picture back.
void show_help();

void reset_state();

}  // namespace menus
