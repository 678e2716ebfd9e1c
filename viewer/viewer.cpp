// The article viewer: the frame, the entry's author and title, a 16-line window copied straight
// from the stored lines, and the three numbers, all redrawn after every key.
#include "viewer/viewer.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "console/console.hpp"
#include "console/key_codes.hpp"
#include "base/real.hpp"
#include "content/content.hpp"
#include "content/positions.hpp"
#include "viewer/viewer_parts.hpp"

namespace viewer {
namespace {

constexpr std::uint8_t label_colour = 15;
constexpr std::uint8_t number_colour = 7;
namespace at = positions::viewer;
constexpr std::size_t window_offset = screen::cell_offset(1, at::window_row);  // byte 1280

struct State {
    // None until an entry is found; an entry without stored lines keeps the one before, which
    // the section list never offers (content/sections.hpp checks its counts).
    std::optional<content::ArticleRef> current_article;
    std::uint8_t line_total = 0;
};

State state;

// What an empty article line holds: used where the window has no stored line to show.
constexpr std::array<std::uint8_t, content::line_bytes> empty_line = [] {
    std::array<std::uint8_t, content::line_bytes> line{};
    for (std::size_t i = 1; i < line.size(); i += 2) line[i] = 0x07;
    return line;
}();

// A window line to copy: the stored line, or an empty one where an article shorter than the
// window ends, or where the unit itself ends, so nothing outside the stored data is read.
const std::uint8_t* window_line(int index) {
    if (!state.current_article) return empty_line.data();
    if (state.line_total < window_lines && index >= state.line_total) return empty_line.data();
    const content::ArticleUnit unit = content::unit(state.current_article->unit);
    const int line = state.current_article->first_line + index;
    if (unit.bytes == nullptr || line >= unit.lines) return empty_line.data();
    return unit.bytes + static_cast<std::size_t>(line) * content::line_bytes;
}

// Whether `lines` stored lines from `top` on lie inside the unit, so one block copy will do.
bool whole_block_stored(std::int16_t top, std::uint16_t lines) {
    if (!state.current_article || state.line_total < window_lines) return false;
    const content::ArticleUnit unit = content::unit(state.current_article->unit);
    return unit.bytes != nullptr && state.current_article->first_line + top + lines <= unit.lines;
}

}  // namespace

std::uint8_t read_nonzero_key() {
    std::uint8_t key = 0;
    while (key == 0) key = console::read_key();
    return key;
}

void apply_scroll_key(std::int16_t& top_line, std::uint8_t key) {
    const std::int16_t total = state.line_total;
    if (key == key_codes::up) {
        if (top_line > 0) --top_line;
    } else if (key == key_codes::down) {
        if (top_line < total - window_lines) ++top_line;
    } else if (key == key_codes::page_up) {
        top_line = top_line - window_lines < 1 ? std::int16_t{0} : static_cast<std::int16_t>(top_line - window_lines);
    } else if (key == key_codes::page_down) {
        top_line = top_line + 2 * window_lines < total ? static_cast<std::int16_t>(top_line + window_lines)
                                                       : static_cast<std::int16_t>(total - window_lines);
    } else if (key == key_codes::home) {
        if (top_line > 0) top_line = 0;
    } else if (key == key_codes::end) {
        if (top_line < total) top_line = static_cast<std::int16_t>(total - window_lines);
    }
    // An article shorter than the window cannot scroll: its first line stays on top.
    if (top_line < 0) top_line = 0;
}

void draw_position(std::uint16_t line_count, std::int16_t top) {
    // An article shorter than the window shows all its lines: the last visible one is its last.
    const int last_visible = line_count < window_lines ? line_count : top + window_lines;
    const real::Real position = real::from_int(last_visible);
    console::set_text_colour(number_colour);
    console::move_cursor(at::last_line.column, at::last_line.row);
    console::write_real(position, 3, 0);
    console::check_io();
    console::move_cursor(at::last_line.column, at::last_line.row);
    if (last_visible < 100) {
        console::write_char('0');
        console::check_io();
    }
    if (last_visible < 10) {  // only an article shorter than the window ends this early
        console::write_char('0');
        console::check_io();
    }
    console::move_cursor(at::line_count.column, at::line_count.row);
    if (line_count < 100) {
        console::write_char('0');
        console::check_io();
    }
    console::write_number(line_count, 0);
    console::check_io();

    // Nothing to read counts as all of it read; no division by zero.
    const real::Real hundred = real::from_int(100);
    real::Real percentage = hundred;
    if (line_count != 0) {
        percentage = real::multiply(real::divide(position, real::from_int(line_count)), hundred);
        if (real::compare(percentage, hundred) > 0) percentage = hundred;
    }
    console::set_text_colour(label_colour);
    console::move_cursor(at::percentage.column, at::percentage.row);
    console::write_text("   ");
    console::check_io();
    console::move_cursor(at::percentage.column, at::percentage.row);
    console::write_real(percentage, 3, 0);
    console::check_io();
    console::set_text_colour(number_colour);
}

void draw_window(std::int16_t top, std::uint16_t lines) {
    if (lines > 25 || top < 0) return;
    if (whole_block_stored(top, lines)) {
        console::put_cells(window_offset, window_line(top), lines * content::line_bytes);
    } else {
        for (int i = 0; i < lines; ++i) {
            console::put_cells(window_offset + static_cast<std::size_t>(i) * content::line_bytes, window_line(top + i),
                               content::line_bytes);
        }
    }
    // The frame's own marks of row 9, which the copy has just covered.
    console::put_text_at(at::colon_mark.column, at::colon_mark.row, at::colon_colour, at::colon_text);
    console::put_text_at(at::corner_mark.column, at::corner_mark.row, at::corner_colour, at::corner_text);
}

void view_article(std::uint8_t line_count, ShortString<255> section_key, ShortString<255> title,
                  ShortString<255> author, std::uint16_t entry) {
    state.line_total = line_count;
    std::int16_t top_line = 0;
    console::clear_window();
    console::put_screen(content::viewer_screen());
    console::move_cursor(at::author.column, at::author.row);
    console::set_text_colour(label_colour);
    console::write_text(author.view());
    console::check_io();
    console::move_cursor(at::title.column, at::title.row);
    console::write_text(title.view());
    console::check_io();
    console::set_text_colour(number_colour);

    const std::optional<content::ArticleRef> found = content::find_article(section_key.view(), entry);
    if (found) state.current_article = found;

    draw_position(state.line_total, top_line);
    draw_window(top_line, window_lines);
    std::uint8_t key = 0;
    do {
        console::flush_keys();
        key = read_nonzero_key();
        apply_scroll_key(top_line, key);
        draw_position(state.line_total, top_line);
        draw_window(top_line, window_lines);
    } while (key != key_codes::esc && key != key_codes::enter);
}

void reset_state() { state = State{}; }

}  // namespace viewer
