// The main menu: seven items, one shown at a time as a label on the track; Up and Down slide the
// old label off and the new one on, F1 shows the help picture, Enter and Esc leave.
#include "menus/menus.hpp"

#include "console/console.hpp"
#include "console/key_codes.hpp"
#include "content/content.hpp"
#include "content/sections.hpp"
#include "menus/label_slides.hpp"

namespace menus {
namespace {

constexpr std::uint8_t item_count = content::menu_items;

enum class Direction : std::uint8_t { none, rightward, leftward };

void slide(Direction direction, SlideMode mode) {
    if (direction == Direction::rightward) slide_right(mode);
    if (direction == Direction::leftward) slide_left(mode);
}

}  // namespace

void show_help() {
    console::clear_screen_memory();
    console::put_screen(content::help_screen());
    while (!console::key_waiting()) console::wait_for_input();
    console::flush_keys();  // the key that ended the help never reaches the menu
    console::clear_screen_memory();
}

Choice run_main_menu() {
    std::uint8_t current_item = 1;
    Direction slide_direction = Direction::none;
    ShortString<label_length> current_label(content::menu_label(1));
    ShortString<label_length> previous_label(content::menu_label(1));

    for (;;) {
        // Show the label; after the help screen it always comes in from the left.
        split_label(current_label.view());
        slide_right(SlideMode::slide_in);
        for (;;) {
            console::move_cursor(78, 1);
            const std::uint8_t key = console::read_key();
            if (key == key_codes::f1) break;
            if (key != key_codes::enter && key != key_codes::esc && key != key_codes::up && key != key_codes::down)
                continue;
            console::flush_keys();
            if (key == key_codes::down) {
                slide_direction = Direction::rightward;
                current_item = current_item == item_count ? 1 : static_cast<std::uint8_t>(current_item + 1);
            } else if (key == key_codes::up) {
                slide_direction = Direction::leftward;
                current_item = current_item == 1 ? item_count : static_cast<std::uint8_t>(current_item - 1);
            }
            previous_label = current_label;
            current_label = content::menu_label(current_item);
            split_label(previous_label.view());
            slide(slide_direction, SlideMode::slide_out);
            if (key == key_codes::enter || key == key_codes::esc) return Choice{key, current_item};
            split_label(current_label.view());
            slide(slide_direction, SlideMode::slide_in);
        }
        show_help();
        console::put_screen(content::menu_screen());
    }
}

void reset_state() { reset_slides(); }

}  // namespace menus
