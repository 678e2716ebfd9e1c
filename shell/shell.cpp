/*
 * Drives the run from one file-local navigation state. start_up shows the intro, writes the
 * catalog file out and binds it. The loop then shows the main menu, turns its item into a section,
 * and lets visit_section run the list and the viewer until Esc. Esc, the exit item or an
 * out-of-range item leads to shut_down, which erases the catalog file and ends with code 0.
 */
#include "shell/shell.hpp"

#include "catalog/catalog.hpp"
#include "catalog_tail.hpp"  // generated from the catalog text
#include "console/console.hpp"
#include "console/key_codes.hpp"
#include "content/content.hpp"
#include "content/sections.hpp"
#include "files/files.hpp"
#include "menus/menus.hpp"
#include "run_end/run_end.hpp"
#include "shell/navigation.hpp"
#include "viewer/viewer.hpp"

namespace shell {
namespace {

navigation::State nav_state;

void start_up() {
    console::start();
    console::hide_cursor();
    console::clear_screen_memory();
    console::put_screen(content::intro_screen());
    // The catalog file must exist before bind and before any section list reads it; shut_down
    // erases it again.
    catalog::extract_catalog(catalog::catalog_file_name, catalog::tail_length);
    files::bind(nav_state.catalog_file, catalog::catalog_file_name);
    console::delay_ms(intro_pause_ms);  // keys typed now stay queued for the main menu
}

[[noreturn]] void shut_down() {
    console::clear_screen_memory();
    console::put_screen(content::closing_screen());
    files::erase(nav_state.catalog_file);
    console::check_io();
    console::show_cursor();
    console::move_cursor(1, 23);
    console::end_program(0);
}

// One visit to a section: its list, and the viewer for each entry opened from it.
void visit_section(const content::Section& section) {
    auto& nav = nav_state;
    nav.section_key = section.key;
    nav.entry_count = section.entry_count;
    catalog::load_section_list(nav.catalog_file, nav.section_key.view(), nav.entry_count, nav.list_titles,
                               nav.list_descriptions);
    // The titles and descriptions are loaded once per visit and reused on every pass of this loop.
    for (;;) {
        const menus::Choice choice =
            menus::run_section_list(nav.list_titles, nav.list_descriptions, nav.entry_count, nav.list_selection);
        nav.last_key = choice.key;
        nav.chosen_entry = choice.item;
        if (nav.last_key == key_codes::esc) return;
        const catalog::EntryDetails details =
            catalog::load_entry_details(nav.catalog_file, nav.section_key.view(), nav.chosen_entry);
        nav.entry_title = details.title;
        nav.entry_author = details.author;
        nav.entry_line_count = details.line_count;
        console::clear_screen_memory();
        viewer::view_article(nav.entry_line_count, ShortString<255>(nav.section_key.view()),
                             ShortString<255>(nav.entry_title.view()), ShortString<255>(nav.entry_author.view()),
                             nav.chosen_entry);
        // The viewer leaves its own screen behind, so the list's background is put back before the
        // list runs again.
        console::put_screen(content::list_screen());
    }
}

}  // namespace

void run_program() {
    auto& nav = nav_state;
    start_up();
    for (;;) {
        console::clear_screen_memory();
        console::put_screen(content::menu_screen());
        const menus::Choice choice = menus::run_main_menu();
        nav.last_key = choice.key;
        nav.menu_item = choice.item;
        if (nav.last_key == key_codes::esc) break;
        console::clear_screen_memory();
        console::put_screen(content::list_screen());
        nav.list_selection = 1;
        // Items are 1-based, so item 1 visits sections[0]. Item 0, or any item past the table's
        // size, ends the run as the exit item does.
        if (nav.menu_item == content::exit_item || nav.menu_item < 1 || nav.menu_item > content::sections.size()) break;
        visit_section(content::sections[nav.menu_item - 1U]);
        // Keys typed during the visit are dropped, so they cannot act on the main menu.
        console::flush_keys();
    }
    shut_down();
}

void reset_state() {
    // A run ended in the middle of a catalog read leaves the file open: give its descriptor back.
    if (nav_state.catalog_file.open) files::close(nav_state.catalog_file);
    // Assigning a fresh State drops the open flag, so the close above has to come first.
    nav_state = navigation::State{};
}

const navigation::State& navigation_state() { return nav_state; }

}  // namespace shell
