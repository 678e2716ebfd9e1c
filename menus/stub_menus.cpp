// Provisional: replaced by the main menu and the section list.
#include "console/console.hpp"
#include "menus/menus.hpp"
#include "shell/navigation.hpp"
namespace menus {
namespace {
void read_until_enter_or_esc() {
    auto& nav = navigation::state;
    do {
        nav.last_key = console::read_key();
    } while (nav.last_key != 13 && nav.last_key != 27);
}
}  // namespace
void run_main_menu() {
    read_until_enter_or_esc();
    navigation::state.chosen_item = 1;
}
void run_section_list() {
    read_until_enter_or_esc();
    navigation::state.chosen_item = navigation::state.list_selection;
}
void reset_state() {}
}  // namespace menus
