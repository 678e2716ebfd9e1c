#pragma once
// The main menu (a sliding seven-letter label and the help picture) and the section list.
namespace menus {

// Runs on menu_screen until Enter or Esc; leaves last_key and chosen_item (item 1-7).
void run_main_menu();
// Runs on list_screen from list_selection until Enter or Esc; leaves last_key and chosen_item.
void run_section_list();

void reset_state();

}  // namespace menus
