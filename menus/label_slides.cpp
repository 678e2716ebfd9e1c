/*
 * Splits a label into one-character strings kept in shared state, then moves them along the menu
 * track one letter at a time. Each step draws the letter, waits step_ms and blanks the cell it
 * came from. split_label must run before a slide, because put_letter draws
 * state.letters[state.letter], and the slide loops set that same counter so that it always names
 * the letter in motion. reset_slides empties the counter, the label and the letters.
 */
#include "menus/label_slides.hpp"

#include "console/console.hpp"
#include "content/positions.hpp"

namespace menus {
namespace {

constexpr std::uint8_t label_colour = 7;

using positions::menu::left_entry;
using positions::menu::rest_before;
using positions::menu::right_entry;
using positions::menu::track_last;

struct SlideState {
    ShortString<label_length> menu_label;
    std::array<ShortString<1>, label_length + 1> letters;
    std::uint8_t letter = 0;  // the letter counter the split and the slides share
};

SlideState state;

void put_letter(int column) {
    console::move_cursor(static_cast<std::int8_t>(column), track_row);
    console::write_text(state.letters[state.letter].view());
    console::check_io();
}

void put_blank(int column) {
    console::move_cursor(static_cast<std::int8_t>(column), track_row);
    console::write_char(' ');
    console::check_io();
}

// One step of a letter at column c; the trailing cell is the one it just left.
void step(SlideMode mode, int column, int trailing) {
    // Sliding out blanks the cell behind before drawing, so the first step also erases the letter
    // from its resting cell.
    if (mode == SlideMode::slide_out) put_blank(trailing);
    put_letter(column);
    console::delay_ms(step_ms);
    put_blank(trailing);
}

}  // namespace

ShortString<255> left_part(std::string_view s, std::size_t n) {
    if (s.empty() || n == 0) return {};
    return ShortString<255>(s.substr(0, n));
}

ShortString<255> right_part(std::string_view s, std::size_t n) {
    if (s.empty() || n == 0) return {};
    // An n larger than the string takes all of it: right_part("abc", 5) gives "abc".
    return ShortString<255>(s.substr(s.size() - std::min(n, s.size())));
}

void split_label(std::string_view label) {
    state.menu_label = label;
    const std::string_view text = state.menu_label.view();
    state.letters[1] = left_part(text, 1).view();
    // For a seven-character label each pass stores the next character. At letter 1 the right six
    // characters begin with the second one, so letters[2] is text[1]. At letter 6, letters[7] is
    // text[6]. The counter ends at 7.
    for (state.letter = 1; state.letter <= label_length - 1; ++state.letter) {
        state.letters[state.letter + 1U] =
            left_part(right_part(text, static_cast<std::size_t>(label_length - state.letter)).view(), 1).view();
    }
    state.letters[label_length] = right_part(text, 1).view();
}

const std::array<ShortString<1>, label_length + 1>& label_letters() { return state.letters; }

void slide_right(SlideMode mode) {
    console::set_text_colour(label_colour);
    // Letter 7 goes first and rests furthest right, at rest_before + 7, so each later letter stops
    // one column short of the one before.
    for (state.letter = label_length; state.letter >= 1; --state.letter) {
        const int k = state.letter;
        if (mode == SlideMode::slide_in) {
            for (int column = left_entry; column <= rest_before + k; ++column) step(mode, column, column - 1);
        } else {
            for (int column = rest_before + k + 1; column <= track_last; ++column) step(mode, column, column - 1);
            put_blank(track_last);
        }
    }
}

void slide_left(SlideMode mode) {
    console::set_text_colour(label_colour);
    for (state.letter = 1; state.letter <= label_length; ++state.letter) {
        const int k = state.letter;
        if (mode == SlideMode::slide_in) {
            for (int column = right_entry; column >= rest_before + k + 1; --column) step(mode, column, column + 1);
        } else {
            for (int column = rest_before + k; column >= left_entry; --column) step(mode, column, column + 1);
            put_blank(left_entry);
        }
    }
}

void reset_slides() { state = SlideState{}; }

}  // namespace menus
