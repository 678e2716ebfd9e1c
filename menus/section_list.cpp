// The section list: up to five entries around the selection on rows 16-20 of the list picture,
// the selected one always on row 18, and its description centred on row 24.
#include "menus/menus.hpp"

#include "console/console.hpp"
#include "console/key_codes.hpp"
#include "content/positions.hpp"
#include "menus/section_list_rows.hpp"

namespace menus {
namespace {

using positions::list::description_row;
using positions::list::row_first_column;
using positions::list::row_width;
using positions::list::selected_row;

constexpr std::uint8_t frame_colour = 1;
constexpr std::uint8_t text_colour = 7;
constexpr std::uint8_t selected_frame_colour = 5;
constexpr std::uint8_t selected_text_colour = 15;

constexpr std::string_view row_blanks = "                           ";  // 27
constexpr std::string_view description_blanks =
    "                                                                        ";  // 72, columns 4-75
// The blank strings must exactly cover one entry row and the description line; a shorter one would
// leave old characters behind on a redraw.
static_assert(row_blanks.size() == row_width && description_blanks.size() == positions::list::description_blanks);

// What the list shows: the loaded slots and how many of them are the section's.
struct Shown {
    // These are references, so the slots must outlive the Shown, which exists only for one
    // run_section_list call.
    const catalog::TitleSlots& titles;
    const catalog::DescriptionSlots& descriptions;
    std::uint8_t entry_count;
};

template <std::size_t N>
std::string_view slot(const std::array<ShortString<N>, catalog::list_slots + 1>& slots, int n) {
    // Numbers outside 1..list_slots give an empty string instead of indexing the array, and index
    // 0 is never read.
    return n >= 1 && n <= catalog::list_slots ? slots[static_cast<std::size_t>(n)].view() : std::string_view{};
}

// Blanks go out in whatever colour is current.
void blank_row(int row) {
    console::move_cursor(row_first_column, static_cast<std::int8_t>(row));
    console::write_text(row_blanks);
    console::check_io();
}

void draw_row(const Shown& shown, int n, int row, std::uint8_t frame, std::uint8_t text) {
    draw_entry_row(n, slot(shown.titles, n), row, frame, text);
}

void drawing_pass(const Shown& shown, std::uint8_t& selection) {
    blank_row(selected_row - 1);
    blank_row(selected_row - 2);
    // A selection of 0 is raised to 1 before anything is drawn, and the caller's variable changes
    // with it. run_section_list leaves 0 when entry_count is 0.
    if (selection == 0) selection = 1;
    const int s = selection;
    // The rows above hold only entries that exist: selection 2 shows entry 1 just above it, and
    // selection 1 leaves both rows blank.
    if (s == 2) draw_row(shown, 1, selected_row - 1, frame_colour, text_colour);
    if (s >= 3) {
        draw_row(shown, s - 1, selected_row - 1, frame_colour, text_colour);
        draw_row(shown, s - 2, selected_row - 2, frame_colour, text_colour);
    }
    console::move_cursor(positions::list::description_first_column, description_row);
    console::write_text(description_blanks);
    console::check_io();
    // The selected text colour stays set for the description and for blanking the selected row.
    console::set_text_colour(selected_text_colour);
    console::write_centered_line(slot(shown.descriptions, s), description_row);
    console::check_io();
    blank_row(selected_row);
    draw_row(shown, s, selected_row, selected_frame_colour, selected_text_colour);
    // Rows below are blanked in text_colour and filled only while s + r is within entry_count, so
    // nothing is drawn past the last entry.
    console::set_text_colour(text_colour);
    for (int r = 1; r <= 2; ++r) {
        blank_row(selected_row + r);
        if (s + r <= shown.entry_count) draw_row(shown, s + r, selected_row + r, frame_colour, text_colour);
    }
}

}  // namespace

ShortString<255> right_justify(std::string_view s, std::size_t width, char fill) {
    // A string longer than width is cut to its first width characters. Otherwise fill pads it on
    // the left to exactly width, so width 5 with fill '.' turns "ab" into "...ab".
    if (s.size() > width) return ShortString<255>(s.substr(0, width));
    ShortString<255> out;
    out.length = static_cast<std::uint8_t>(width);
    const std::size_t pad = width - s.size();
    for (std::size_t i = 0; i < pad; ++i) out.chars[i] = fill;
    for (std::size_t i = 0; i < s.size(); ++i) out.chars[pad + i] = s[i];
    return out;
}

void draw_entry_row(int n, std::string_view title, int row, std::uint8_t frame, std::uint8_t text) {
    console::move_cursor(row_first_column, static_cast<std::int8_t>(row));
    console::set_text_colour(frame);
    console::write_text(".,(");
    console::check_io();
    console::set_text_colour(text);
    // Numbers below 10 get a leading zero, so entry 7 reads 07 and entry 12 reads 12.
    if (n < 10) {
        console::write_char('0');
        console::check_io();
    }
    console::write_number(n, 0);
    console::check_io();
    console::write_char(' ');
    console::check_io();
    console::write_text(right_justify(title, title_width, title_fill).view());
    console::check_io();
    // The row ends with the frame colour still current.
    console::set_text_colour(frame);
    console::write_text("),.");
    console::check_io();
}

Choice run_section_list(const catalog::TitleSlots& titles, const catalog::DescriptionSlots& descriptions,
                        std::uint8_t entry_count, std::uint8_t& selection) {
    const Shown shown{titles, descriptions, entry_count};
    for (;;) {
        drawing_pass(shown, selection);
        std::uint8_t key = 0;
        do {
            // Keys already queued are dropped before each read. Anything other than Enter, Esc, Up
            // or Down is ignored and read again.
            console::flush_keys();
            key = console::read_key();
        } while (key != key_codes::enter && key != key_codes::esc && key != key_codes::up && key != key_codes::down);
        if (key == key_codes::up) {
            // Up stops at entry 1 and Down at entry_count, and neither wraps. With entry_count 0,
            // Down sets 0, which drawing_pass raises back to 1.
            selection = static_cast<std::uint8_t>(selection - 1);
            if (selection == 0) selection = 1;
        } else if (key == key_codes::down) {
            selection = static_cast<std::uint8_t>(selection + 1);
            if (selection > entry_count) selection = entry_count;
        } else {
            // Enter and Esc return, leaving the selection in the caller's variable.
            return Choice{key, selection};
        }
    }
}

}  // namespace menus
