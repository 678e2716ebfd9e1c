/*
 * Plays a terminal for the tests by handing the encoder's bytes to libvterm and reading its screen
 * back in the program's own terms. The constructor registers damage and property callbacks with
 * the Emulator as their user pointer, so feeding bytes records which rows the terminal repainted
 * and the cursor's visibility and shape. look() turns one cell into a Look with PC colour numbers,
 * and the free mismatch() compares it with a code-page-437 byte and its attribute under a sixteen-
 * or eight-colour palette. first_mismatch_since checks only rows that changed in the grid or were
 * repainted since the last clean check, so each feed must come before its check.
 */
#include "tests/vterm/emulator.hpp"

#include <vterm.h>

#include <algorithm>
#include <array>

#include "base/cp437.hpp"
#include "base/utf8.hpp"

namespace vterm {
namespace {

int on_property(VTermProp property, VTermValue* value, void* user) {
    // user is the Emulator registered in the constructor; returning 1 tells libvterm the property
    // was handled.
    if (property == VTERM_PROP_CURSORVISIBLE) static_cast<Emulator*>(user)->cursor_shown = value->boolean != 0;
    if (property == VTERM_PROP_CURSORSHAPE) static_cast<Emulator*>(user)->cursor_form = value->number;
    return 1;
}

int on_damage(VTermRect rect, void* user) {
    std::vector<bool>& rows = static_cast<Emulator*>(user)->redrawn_rows;
    // end_row is exclusive, and rows past the tracked count are ignored so a damage rectangle
    // never indexes beyond redrawn_rows.
    for (int row = rect.start_row; row < rect.end_row && row < static_cast<int>(rows.size()); ++row) {
        rows[static_cast<std::size_t>(row)] = true;
    }
    return 1;
}

// Only the damage and property slots are filled; the others stay null, so moves, bells, resizes
// and scrollback reach no handler.
const VTermScreenCallbacks callbacks = {on_damage, nullptr, nullptr, on_property, nullptr, nullptr, nullptr, nullptr};

// The terminal's colour numbers (black, red, green, yellow, blue, magenta, cyan, white, then the
// bright eight) as the PC's colour numbers (black, blue, green, cyan, red, magenta, brown, grey).
constexpr int pc_colour_of_terminal[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Default colours give -1, apart from every real colour number, so a cell left at its default
// never passes for black 0; indexed colours go through the table, terminal 1 (red) becoming PC 4
// and terminal 9 becoming 12.
int colour_index(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
        return colour.indexed.idx < 16 ? pc_colour_of_terminal[colour.indexed.idx] : -3;  // -3: beyond sixteen
    }
    return -2;  // a direct colour: never sent by the reader
}

// Byte 0, space and 255 all count as blanks, whose glyph is not compared.
bool blank(std::uint8_t c) { return c == 0 || c == 32 || c == 255; }

}  // namespace

// The same table for callers; anything outside 0-15 gives -3, as an indexed colour beyond sixteen
// does.
int pc_colour(int terminal_colour) {
    return terminal_colour >= 0 && terminal_colour < 16 ? pc_colour_of_terminal[terminal_colour] : -3;
}

std::string mismatch(const Look& seen, std::uint8_t c, std::uint8_t a, Palette palette) {
    // The attribute holds the foreground in bits 0-3, the background in 4-6 and blink in bit 7:
    // 0x9E is blinking, background 1, foreground 14, which the eight-colour palette expects as 6
    // in bold and the sixteen as 14.
    const int background = (a >> 4) & 7;
    // The background is checked first and for blanks too; a Look without known colours skips this
    // and every colour check below.
    if (seen.colours_known && seen.background != background) {
        return "background " + std::to_string(seen.background) + ", wanted " + std::to_string(background);
    }
    if (blank(c)) {
        // A blank shows only its background; the glyph may be a space or an erased cell.
        if (seen.glyph != 0 && seen.glyph != U' ') return "a glyph where a blank belongs";
        return {};
    }
    if (seen.glyph != cp437::unicode[c]) {
        return "glyph U+" + std::to_string(static_cast<unsigned>(seen.glyph)) + ", wanted byte " + std::to_string(c);
    }
    if (!seen.colours_known) return {};
    const int foreground = a & 0x0F;
    const int wanted = palette == Palette::eight ? foreground & 7 : foreground;
    const bool wanted_bold = palette == Palette::eight && foreground >= 8;
    if (seen.foreground != wanted || seen.bold != wanted_bold) {
        return "foreground " + std::to_string(seen.foreground) + (seen.bold ? " bold" : "") + ", wanted " +
               std::to_string(wanted) + (wanted_bold ? " bold" : "");
    }
    if (seen.blink != ((a & 0x80) != 0)) return "blink differs";
    return {};
}

// Every row starts marked repainted, so the first first_mismatch_since checks the whole screen;
// vterm_new takes rows before columns.
Emulator::Emulator(int columns, int rows)
    : redrawn_rows(static_cast<std::size_t>(rows), true), vt(vterm_new(rows, columns)),
      vt_screen(vterm_obtain_screen(vt)) {
    vterm_set_utf8(vt, 1);
    vterm_screen_set_callbacks(vt_screen, &callbacks, this);
    vterm_screen_reset(vt_screen, 1);
}

Emulator::~Emulator() { vterm_free(vt); }

void Emulator::feed(std::string_view bytes) {
    vterm_input_write(vt, bytes.data(), bytes.size());
    // Flushing delivers damage libvterm may still hold, so redrawn_rows is complete before the
    // next check.
    vterm_screen_flush_damage(vt_screen);
}

std::string Emulator::take_replies() {
    std::string replies;
    std::array<char, 256> buffer{};
    // Drains libvterm's output buffer 256 bytes at a time until a read returns nothing.
    for (std::size_t n; (n = vterm_output_read(vt, buffer.data(), buffer.size())) > 0;)
        replies.append(buffer.data(), n);
    return replies;
}

std::string Emulator::input_modes() {
    (void)take_replies();  // asked once the program has ended: no one waits for them
    // Up and keypad Enter send different bytes in the normal and application modes, so the replies
    // after the drain show which modes the program left set.
    vterm_keyboard_key(vt, VTERM_KEY_UP, VTERM_MOD_NONE);
    vterm_keyboard_key(vt, VTERM_KEY_KP_ENTER, VTERM_MOD_NONE);
    return take_replies();
}

std::string Emulator::first_stale_cell_outside_the_grid() const {
    int rows = 0;
    int columns = 0;
    vterm_get_size(vt, &rows, &columns);
    for (int row = 1; row <= rows; ++row) {
        // Rows inside the grid are searched only right of its last column, rows below it in full:
        // a 100×30 terminal with an 80×25 grid gives columns 81-100 of rows 1-25 and all of rows
        // 26-30.
        for (int column = row <= screen::rows ? screen::columns + 1 : 1; column <= columns; ++column) {
            const Look seen = look(column, row);
            // Stale means a visible glyph or any background other than the default.
            if ((seen.glyph != 0 && seen.glyph != U' ') || seen.background != -1) {
                return "column " + std::to_string(column) + " row " + std::to_string(row) + ": " + row_text(row);
            }
        }
    }
    return {};
}

void Emulator::resize(int columns, int rows) {
    // A resize marks every row repainted, as the terminal may have redrawn them all.
    redrawn_rows.assign(static_cast<std::size_t>(rows), true);
    vterm_set_size(vt, rows, columns);
}

int Emulator::columns() const {
    int rows = 0;
    int columns = 0;
    vterm_get_size(vt, &rows, &columns);
    return columns;
}

int Emulator::rows() const {
    int rows = 0;
    int columns = 0;
    vterm_get_size(vt, &rows, &columns);
    return rows;
}

Look Emulator::look(int column, int row) const {
    VTermScreenCell cell{};
    // Coordinates here are 1-based; libvterm's are 0-based, row first.
    vterm_screen_get_cell(vt_screen, VTermPos{row - 1, column - 1}, &cell);
    return Look{cell.chars[0], colour_index(cell.fg, true), colour_index(cell.bg, false), cell.attrs.bold != 0,
                cell.attrs.blink != 0};
}

std::string Emulator::row_text(int row) const {
    std::string text;
    VTermScreenCell cell{};
    int rows = 0;
    int columns = 0;
    vterm_get_size(vt, &rows, &columns);
    for (int column = 0; column < columns; ++column) {
        vterm_screen_get_cell(vt_screen, VTermPos{row - 1, column}, &cell);
        // An empty cell prints as a space so each row's text keeps its columns lined up.
        text += utf8::encode(cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0])).view();
    }
    return text;
}

std::string Emulator::text() const {
    int rows = 0;
    int columns = 0;
    vterm_get_size(vt, &rows, &columns);
    std::string all;
    for (int row = 1; row <= rows; ++row) all += row_text(row) + "\n";
    return all;
}

int Emulator::cursor_column() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &position);
    // Adds 1 to turn libvterm's 0-based position into the 1-based column the grid uses.
    return position.col + 1;
}

int Emulator::cursor_row() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &position);
    return position.row + 1;
}

std::string Emulator::mismatch(int column, int row, std::uint8_t c, std::uint8_t a, Palette palette) const {
    const std::string why = vterm::mismatch(look(column, row), c, a, palette);
    if (why.empty()) return why;
    return "column " + std::to_string(column) + " row " + std::to_string(row) + ": " + why;
}

std::string Emulator::first_mismatch(const screen::ScreenImage& image, Palette palette, int from_row,
                                     int to_row) const {
    for (int row = from_row; row <= to_row; ++row) {
        for (int column = 1; column <= screen::columns; ++column) {
            const std::size_t at = screen::cell_offset(column, row);
            std::string why = mismatch(column, row, image[at], image[at + 1], palette);
            if (!why.empty()) return why;
        }
    }
    return {};
}

}  // namespace vterm

namespace vterm {

std::string Emulator::first_mismatch_since(const screen::ScreenImage& image, const screen::ScreenImage& before,
                                           Palette palette) {
    std::string why;
    for (int row = 1; row <= screen::rows && why.empty(); ++row) {
        const std::size_t from = screen::cell_offset(1, row);
        // A row's bytes run screen::columns*2 from its first cell, a character and an attribute
        // per column.
        const std::size_t to = from + screen::columns * 2;
        const bool changed = !std::equal(image.begin() + static_cast<std::ptrdiff_t>(from),
                                         image.begin() + static_cast<std::ptrdiff_t>(to),
                                         before.begin() + static_cast<std::ptrdiff_t>(from));
        // A row is checked when its bytes differ from before, or when the terminal repainted it
        // though the grid did not change; other rows were found right earlier and nothing touched
        // them.
        if (changed || redrawn_rows[static_cast<std::size_t>(row - 1)]) why = first_mismatch(image, palette, row, row);
    }
    // The repaint marks are cleared only after a clean pass, so a failing row is checked again
    // next time.
    if (why.empty()) redrawn_rows.assign(redrawn_rows.size(), false);
    return why;
}

}  // namespace vterm
