// The section list: up to five entries around the selection on rows 16-20 of the list picture,
// the selected one always on row 18, and its description centred on row 24.
#include "console/console.hpp"
#include "console/key_codes.hpp"
#include "menus/menus.hpp"
#include "menus/section_list_rows.hpp"
#include "shell/navigation.hpp"

namespace menus {
namespace {

constexpr int row_first_column = 27;
constexpr int row_width = 27;
constexpr int selected_row = 18;
constexpr int description_row = 24;

constexpr std::uint8_t frame_colour = 1;
constexpr std::uint8_t text_colour = 7;
constexpr std::uint8_t selected_frame_colour = 5;
constexpr std::uint8_t selected_text_colour = 15;

constexpr std::string_view row_blanks = "                           ";  // 27
constexpr std::string_view description_blanks =
    "                                                                        ";  // 72, columns 4-75
static_assert(row_blanks.size() == row_width && description_blanks.size() == 72);

template <std::size_t N>
std::string_view slot(const std::array<ShortString<N>, navigation::list_slots + 1>& slots, int n) {
    return n >= 1 && n <= navigation::list_slots ? slots[static_cast<std::size_t>(n)].view() : std::string_view{};
}

// Blanks go out in whatever colour is current.
void blank_row(int row) {
    console::move_cursor(row_first_column, static_cast<std::int8_t>(row));
    console::write_text(row_blanks);
    console::check_io();
}

void drawing_pass() {
    auto& nav = navigation::state;
    blank_row(17);
    blank_row(16);
    if (nav.list_selection == 0) nav.list_selection = 1;
    const int s = nav.list_selection;
    if (s == 2) draw_entry_row(1, 17, frame_colour, text_colour);
    if (s >= 3) {
        draw_entry_row(s - 1, 17, frame_colour, text_colour);
        draw_entry_row(s - 2, 16, frame_colour, text_colour);
    }
    console::move_cursor(4, description_row);
    console::write_text(description_blanks);
    console::check_io();
    console::set_text_colour(selected_text_colour);
    console::write_centered_line(slot(nav.list_descriptions, s), description_row);
    console::check_io();
    blank_row(selected_row);
    draw_entry_row(s, selected_row, selected_frame_colour, selected_text_colour);
    console::set_text_colour(text_colour);
    for (int r = 1; r <= 2; ++r) {
        blank_row(selected_row + r);
        if (s + r <= nav.entry_count) draw_entry_row(s + r, selected_row + r, frame_colour, text_colour);
    }
}

}  // namespace

ShortString<255> right_justify(std::string_view s, std::size_t width, char fill) {
    if (s.size() > width) return ShortString<255>(s.substr(0, width));
    ShortString<255> out;
    out.length = static_cast<std::uint8_t>(width);
    const std::size_t pad = width - s.size();
    for (std::size_t i = 0; i < pad; ++i) out.chars[i] = fill;
    for (std::size_t i = 0; i < s.size(); ++i) out.chars[pad + i] = s[i];
    return out;
}

void draw_entry_row(int n, int row, std::uint8_t frame, std::uint8_t text) {
    console::move_cursor(row_first_column, static_cast<std::int8_t>(row));
    console::set_text_colour(frame);
    console::write_text(".,(");
    console::check_io();
    console::set_text_colour(text);
    if (n < 10) {
        console::write_char('0');
        console::check_io();
    }
    console::write_number(n, 0);
    console::check_io();
    console::write_char(' ');
    console::check_io();
    console::write_text(right_justify(slot(navigation::state.list_titles, n), title_width, title_fill).view());
    console::check_io();
    console::set_text_colour(frame);
    console::write_text("),.");
    console::check_io();
}

void run_section_list() {
    auto& nav = navigation::state;
    for (;;) {
        drawing_pass();
        do {
            console::flush_keys();
            nav.last_key = console::read_key();
        } while (nav.last_key != key_codes::enter && nav.last_key != key_codes::esc && nav.last_key != key_codes::up &&
                 nav.last_key != key_codes::down);
        if (nav.last_key == key_codes::up) {
            nav.list_selection = static_cast<std::uint8_t>(nav.list_selection - 1);
            if (nav.list_selection == 0) nav.list_selection = 1;
        } else if (nav.last_key == key_codes::down) {
            nav.list_selection = static_cast<std::uint8_t>(nav.list_selection + 1);
            if (nav.list_selection > nav.entry_count) nav.list_selection = nav.entry_count;
        } else {
            nav.chosen_item = nav.list_selection;
            return;
        }
    }
}

}  // namespace menus
