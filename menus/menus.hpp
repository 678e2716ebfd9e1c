#pragma once
// The main menu (a sliding seven-letter label and the help picture) and the section list.
namespace menus {

// Runs on menu_screen until Enter or Esc; leaves last_key and chosen_item (item 1-7).
void run_main_menu();
// Runs on list_screen from list_selection until Enter or Esc; leaves last_key and chosen_item.
void run_section_list();

// Shows the help picture until a key is waiting, discards that key, and leaves the screen memory
// cleared for the caller to put its own picture back.
void show_help();

void reset_state();

}  // namespace menus
