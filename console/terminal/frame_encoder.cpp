#include "console/terminal/frame_encoder.hpp"

#include <algorithm>

#include "console/cp437.hpp"

namespace frame_encoder {
namespace {

using screen::columns;
using screen::rows;
using screen::ScreenImage;
using Sequence = ShortString<32>;

void put(Sequence& s, std::string_view text) {
    for (const char c : text) {
        if (s.length < Sequence::capacity()) s.chars[s.length++] = c;
    }
}

void put_number(Sequence& s, int n) {
    std::array<char, 8> digits{};
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0 && count < digits.size());
    while (count > 0) put(s, std::string_view(&digits[--count], 1));
}

// ---- glyphs ------------------------------------------------------------------------------------

struct Glyph {
    std::array<char, 3> bytes{};
    std::uint8_t length = 0;
};

constexpr Glyph utf8(char32_t code_point) {
    Glyph g;
    if (code_point < 0x80) {
        g.bytes[0] = static_cast<char>(code_point);
        g.length = 1;
    } else if (code_point < 0x800) {
        g.bytes[0] = static_cast<char>(0xC0 | (code_point >> 6));
        g.bytes[1] = static_cast<char>(0x80 | (code_point & 0x3F));
        g.length = 2;
    } else {  // code page 437 lies wholly in the Basic Multilingual Plane
        g.bytes[0] = static_cast<char>(0xE0 | (code_point >> 12));
        g.bytes[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        g.bytes[2] = static_cast<char>(0x80 | (code_point & 0x3F));
        g.length = 3;
    }
    return g;
}

constexpr bool is_blank(std::uint8_t c) { return c == 0 || c == 32 || c == 255; }

constexpr std::array<Glyph, 256> glyphs = [] {
    std::array<Glyph, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        table[b] = utf8(is_blank(static_cast<std::uint8_t>(b)) ? U' ' : cp437::unicode[b]);
    }
    return table;
}();

std::string_view glyph_text(std::uint8_t c) { return {glyphs[c].bytes.data(), glyphs[c].length}; }

// ---- cells and rows ----------------------------------------------------------------------------

std::uint8_t char_at(const ScreenImage& g, int column, int row) { return g[screen::cell_offset(column, row)]; }
std::uint8_t attribute_at(const ScreenImage& g, int column, int row) {
    return g[screen::cell_offset(column, row) + 1];
}

// Two cells look alike when they show the same glyph in the same colours; a blank shows no
// foreground, so only its background (and blink bit) counts.
bool looks_same(std::uint8_t c1, std::uint8_t a1, std::uint8_t c2, std::uint8_t a2) {
    if (is_blank(c1) && is_blank(c2)) return (a1 & 0xF0) == (a2 & 0xF0);
    return c1 == c2 && a1 == a2;
}

bool cell_changed(const Shown& shown, const ScreenImage& grid, int column, int row) {
    if (!shown.row_known[static_cast<std::size_t>(row - 1)]) return true;
    return !looks_same(char_at(grid, column, row), attribute_at(grid, column, row),
                       char_at(shown.grid, column, row), attribute_at(shown.grid, column, row));
}

// A known row with the very same bytes: the common case, told apart without looking at cells.
bool row_identical(const Shown& shown, const ScreenImage& grid, int row) {
    const std::size_t from = screen::cell_offset(1, row);
    return shown.row_known[static_cast<std::size_t>(row - 1)] &&
           std::equal(grid.begin() + static_cast<std::ptrdiff_t>(from),
                      grid.begin() + static_cast<std::ptrdiff_t>(from + columns * 2),
                      shown.grid.begin() + static_cast<std::ptrdiff_t>(from));
}

// ---- colours -----------------------------------------------------------------------------------

void parameter(Sequence& s, bool& first, int n) {
    if (!first) put(s, ";");
    first = false;
    put_number(s, n);
}

// SGR that takes the terminal's pen from `from` (-1: unknown) to attribute `to`.
Sequence colour_change(const Terminal& terminal, int from, std::uint8_t to) {
    const bool eight = terminal.colours == Colours::eight;
    const int fg = to & 0x0F;
    const int bg = (to >> 4) & 0x07;
    const bool blink = (to & 0x80) != 0;
    // On eight colours the bright half of the palette is the dark half in bold.
    const int fg_code = eight ? 30 + (fg & 7) : (fg < 8 ? 30 + fg : 90 + fg - 8);
    Sequence s;
    put(s, "\x1b[");
    bool first = true;
    if (from < 0) {
        parameter(s, first, 0);
        if (eight && fg >= 8) parameter(s, first, 1);
        parameter(s, first, fg_code);
        parameter(s, first, 40 + bg);
        if (blink) parameter(s, first, 5);
    } else {
        const int old_fg = from & 0x0F;
        if (eight && (old_fg >= 8) != (fg >= 8)) parameter(s, first, fg >= 8 ? 1 : 22);
        if (eight ? (old_fg & 7) != (fg & 7) : old_fg != fg) parameter(s, first, fg_code);
        if (((from >> 4) & 0x07) != bg) parameter(s, first, 40 + bg);
        if (((from & 0x80) != 0) != blink) parameter(s, first, blink ? 5 : 25);
    }
    put(s, "m");
    return s;
}

// ---- cursor moves ------------------------------------------------------------------------------

// CSI with a count that is left out when it is 1.
Sequence counted(int n, char final) {
    Sequence s;
    put(s, "\x1b[");
    if (n != 1) put_number(s, n);
    put(s, std::string_view(&final, 1));
    return s;
}

Sequence vertical(int rows_down) {
    Sequence s;
    if (rows_down == 1) {
        put(s, "\n");  // output processing is off: LF moves down and keeps the column
    } else if (rows_down > 1) {
        s = counted(rows_down, 'B');
    } else if (rows_down < 0) {
        s = counted(-rows_down, 'A');
    }
    return s;
}

Sequence horizontal(int columns_right) {
    if (columns_right > 0) return counted(columns_right, 'C');
    if (columns_right < 0) return counted(-columns_right, 'D');
    return {};
}

// The shortest way from where the cursor is to (column, row).
Sequence cheapest_move(const Shown& shown, int column, int row) {
    Sequence best;
    const auto absolute = move_to(column, row);
    put(best, absolute.view());
    if (shown.column == 0 || shown.row == 0) return best;
    if (shown.column == column && shown.row == row) return {};
    // Just past column 80 the terminal may be waiting to wrap: only a carriage return is sure.
    if (shown.column <= columns) {
        Sequence relative = vertical(row - shown.row);
        put(relative, horizontal(column - shown.column).view());
        if (relative.size() < best.size()) best = relative;
    }
    Sequence from_left;
    put(from_left, "\r");
    put(from_left, vertical(row - shown.row).view());
    put(from_left, horizontal(column - 1).view());
    if (from_left.size() < best.size()) best = from_left;
    return best;
}

// ---- drawing -----------------------------------------------------------------------------------

// A cell the pen draws as it is, with no colour change.
bool pen_fits(int pen, std::uint8_t c, std::uint8_t a) {
    if (pen < 0) return false;
    return is_blank(c) ? (pen & 0xF0) == (a & 0xF0) : pen == a;
}

void draw_cell(const Terminal& terminal, Shown& shown, const ScreenImage& grid, int column, int row, Output& out) {
    const std::uint8_t c = char_at(grid, column, row);
    const std::uint8_t a = attribute_at(grid, column, row);
    if (!pen_fits(shown.pen, c, a)) {
        // A blank keeps the pen's foreground: only its background has to change.
        const int target = is_blank(c) && shown.pen >= 0 ? (a & 0xF0) | (shown.pen & 0x0F) : a;
        append(out, colour_change(terminal, shown.pen, static_cast<std::uint8_t>(target)).view());
        shown.pen = target;
    }
    append(out, glyph_text(c));
    const std::size_t at = screen::cell_offset(column, row);
    shown.grid[at] = c;
    shown.grid[at + 1] = a;
    shown.column = column + 1;
}

// Redrawing the unchanged cells up to `to` in the current pen, when that is cheaper than a move.
bool fill_is_cheaper(const Shown& shown, const ScreenImage& grid, int row, int to) {
    // Only forwards, from a known place on the same row.
    if (shown.row != row || shown.column == 0 || shown.column >= to) return false;
    std::size_t cost = 0;
    for (int column = shown.column; column < to; ++column) {
        const std::uint8_t c = char_at(grid, column, row);
        if (!pen_fits(shown.pen, c, attribute_at(grid, column, row))) return false;
        cost += glyphs[c].length;
    }
    return cost <= cheapest_move(shown, to, row).size();
}

// The blank cells from `from` on in one background (and no blink), up to where that ends.
int blank_run(const ScreenImage& grid, int from, int row) {
    const std::uint8_t a = attribute_at(grid, from, row);
    if ((a & 0x80) != 0) return 0;  // erased cells take no blink
    int end = from;
    while (end <= columns && is_blank(char_at(grid, end, row)) && (attribute_at(grid, end, row) & 0xF0) == (a & 0xF0)) {
        ++end;
    }
    return end - from;
}

// Erases `count` cells from the cursor on (to the end of the row with `to_end`), in the
// background of the cell at `from`; the cursor stays.
void erase_cells(const Terminal& terminal, Shown& shown, const ScreenImage& grid, int from, int count, bool to_end,
                 int row, Output& out) {
    const std::uint8_t a = attribute_at(grid, from, row);
    if (shown.pen < 0 || (shown.pen & 0xF0) != (a & 0xF0)) {
        const int target = shown.pen >= 0 ? (a & 0x70) | (shown.pen & 0x0F) : a;
        append(out, colour_change(terminal, shown.pen, static_cast<std::uint8_t>(target)).view());
        shown.pen = target;
    }
    append(out, to_end ? Sequence("\x1b[K").view() : counted(count, 'X').view());
    for (int column = from; column < from + count; ++column) {
        const std::size_t at = screen::cell_offset(column, row);
        shown.grid[at] = char_at(grid, column, row);
        shown.grid[at + 1] = attribute_at(grid, column, row);
    }
}

void move_for_drawing(Shown& shown, int column, int row, Output& out) {
    if (shown.row != row || shown.column != column) {
        append(out, cheapest_move(shown, column, row).view());
        shown.column = column;
        shown.row = row;
    }
}

// Changed cells in columns from..to.
int changed_between(const Shown& shown, const ScreenImage& grid, int row, int from, int to) {
    int count = 0;
    for (int column = from; column <= to; ++column) count += cell_changed(shown, grid, column, row) ? 1 : 0;
    return count;
}

void draw_row(const Terminal& terminal, Shown& shown, const ScreenImage& grid, int row, Output& out) {
    if (row_identical(shown, grid, row)) return;
    for (int column = 1; column <= columns; ++column) {
        if (!cell_changed(shown, grid, column, row)) continue;
        // A run of blanks is erased rather than drawn when that is shorter: to the end of the
        // row (three bytes), or in place with a move past it after (about ten).
        const int run = terminal.erase_fills ? blank_run(grid, column, row) : 0;
        const int changed = run > 0 ? changed_between(shown, grid, row, column, column + run - 1) : 0;
        const bool to_end = column + run > columns && !terminal.wider_than_grid;
        if ((to_end && changed > 3) || (!to_end && terminal.erase_characters && changed > 10)) {
            move_for_drawing(shown, column, row, out);
            erase_cells(terminal, shown, grid, column, run, to_end, row, out);
            column += run - 1;
            continue;
        }
        if (fill_is_cheaper(shown, grid, row, column)) {
            while (shown.column < column) draw_cell(terminal, shown, grid, shown.column, row, out);
        } else {
            move_for_drawing(shown, column, row, out);
        }
        draw_cell(terminal, shown, grid, column, row, out);
    }
    // The row now looks like the grid's; keeping its very bytes lets the next frame see at a
    // glance that nothing changed, also where only a blank's invisible foreground differed.
    const std::size_t from = screen::cell_offset(1, row);
    std::copy_n(grid.begin() + static_cast<std::ptrdiff_t>(from), columns * 2,
                shown.grid.begin() + static_cast<std::ptrdiff_t>(from));
    shown.row_known[static_cast<std::size_t>(row - 1)] = true;
}

// ---- scrolling ---------------------------------------------------------------------------------

// Rows top..bottom move by `lines` (positive: up) inside a scroll region.
struct Scroll {
    int top = 0;
    int bottom = 0;
    int lines = 0;
    int saving = 0;  // cells not sent thanks to it, less the rows it leaves blank
};

// What a scroll costs in bytes beyond the cells: region, move, delete or insert, region reset.
constexpr int scroll_overhead = 20;

// Where the row's trailing run of blanks in one background begins (81 when it has none).
int blank_tail(const ScreenImage& grid, int row) {
    const std::uint8_t background = attribute_at(grid, columns, row) & 0xF0;
    int first = columns + 1;
    while (first > 1 && (background & 0x80) == 0 && is_blank(char_at(grid, first - 1, row)) &&
           (attribute_at(grid, first - 1, row) & 0xF0) == background) {
        --first;
    }
    return first;
}

// About what it costs to make row `row` of the terminal show the grid's row when it now shows
// `source` of what the encoder knows (source 0: unknown), counted in cells: the differing cells,
// with a blank end that an erase clears counted as the erase.
int repair_cost(const Terminal& terminal, const Shown& shown, const ScreenImage& grid, int row, int source) {
    const bool known = source > 0 && shown.row_known[static_cast<std::size_t>(source - 1)];
    const int tail = terminal.erase_fills ? blank_tail(grid, row) : columns + 1;
    int cost = 0;
    int tail_cost = 0;
    for (int column = 1; column <= columns; ++column) {
        const bool differs = !known || !looks_same(char_at(grid, column, row), attribute_at(grid, column, row),
                                                   char_at(shown.grid, column, source),
                                                   attribute_at(shown.grid, column, source));
        if (!differs) continue;
        if (column < tail) {
            ++cost;
        } else {
            ++tail_cost;
        }
    }
    return cost + std::min(tail_cost, 3);
}

Scroll best_scroll(const Terminal& terminal, const Shown& shown, const ScreenImage& grid) {
    Scroll best;
    int changed_rows = 0;
    for (int row = 1; row <= rows; ++row) changed_rows += row_identical(shown, grid, row) ? 0 : 1;
    if (changed_rows < 2) return best;  // nothing moved: a progress bar, a label, a number
    std::array<int, rows> cost_in_place{};
    for (int row = 1; row <= rows; ++row) {
        cost_in_place[static_cast<std::size_t>(row - 1)] = repair_cost(terminal, shown, grid, row, row);
    }
    // A row the move leaves blank costs what an unknown row does, instead of its own repair.
    std::array<int, rows> blank_extra{};
    for (int row = 1; row <= rows; ++row) {
        blank_extra[static_cast<std::size_t>(row - 1)] =
            repair_cost(terminal, shown, grid, row, 0) - cost_in_place[static_cast<std::size_t>(row - 1)];
    }
    for (int lines = -(rows - 1); lines <= rows - 1; ++lines) {
        if (lines == 0) continue;
        // What each row saves when it comes from `row + lines`; a row may differ a little from
        // its source (the viewer's frame marks over an article line), the rest is drawn after.
        std::array<int, rows> gain{};
        std::array<bool, rows> movable{};
        for (int row = 1; row <= rows; ++row) {
            const int source = row + lines;
            const auto r = static_cast<std::size_t>(row - 1);
            movable[r] = source >= 1 && source <= rows && shown.row_known[static_cast<std::size_t>(source - 1)];
            if (movable[r]) gain[r] = cost_in_place[r] - repair_cost(terminal, shown, grid, row, source);
        }
        for (int first = 1; first <= rows; ++first) {
            int saved = 0;
            for (int last = first; last <= rows && movable[static_cast<std::size_t>(last - 1)]; ++last) {
                saved += gain[static_cast<std::size_t>(last - 1)];
                const int blank_from = lines > 0 ? last + 1 : first + lines;
                const int blank_to = lines > 0 ? last + lines : first - 1;
                int saving = saved - scroll_overhead;
                for (int row = blank_from; row <= blank_to; ++row) saving -= blank_extra[static_cast<std::size_t>(row - 1)];
                const bool tighter = saving == best.saving && last - first < best.bottom - best.top;
                if (saving > best.saving || (saving > 0 && tighter)) {
                    best.top = lines > 0 ? first : first + lines;
                    best.bottom = lines > 0 ? last + lines : last;
                    best.lines = lines;
                    best.saving = saving;
                }
            }
        }
    }
    return best;
}

void apply_scroll(const Terminal& terminal, const Scroll& scroll, Shown& shown, Output& out) {
    if (terminal.wider_than_grid) {
        append(out, "\x1b[m");  // the lines brought in stay in the terminal's own background
        shown.pen = -1;
    }
    Sequence region;
    put(region, "\x1b[");
    put_number(region, scroll.top);
    put(region, ";");
    put_number(region, scroll.bottom);
    put(region, "r");
    append(out, region.view());
    append(out, move_to(1, scroll.top).view());
    append(out, counted(scroll.lines > 0 ? scroll.lines : -scroll.lines, scroll.lines > 0 ? 'M' : 'L').view());
    append(out, "\x1b[r");  // the whole screen again; this homes the cursor
    shown.column = 0;
    shown.row = 0;

    const auto copy_row = [&](int to, int from) {
        for (int column = 1; column <= columns; ++column) {
            const std::size_t t = screen::cell_offset(column, to);
            const std::size_t f = screen::cell_offset(column, from);
            shown.grid[t] = shown.grid[f];
            shown.grid[t + 1] = shown.grid[f + 1];
        }
        shown.row_known[static_cast<std::size_t>(to - 1)] = shown.row_known[static_cast<std::size_t>(from - 1)];
    };
    if (scroll.lines > 0) {
        for (int row = scroll.top; row <= scroll.bottom - scroll.lines; ++row) copy_row(row, row + scroll.lines);
        for (int row = scroll.bottom - scroll.lines + 1; row <= scroll.bottom; ++row) {
            shown.row_known[static_cast<std::size_t>(row - 1)] = false;
        }
    } else {
        const int down = -scroll.lines;
        for (int row = scroll.bottom; row >= scroll.top + down; --row) copy_row(row, row - down);
        for (int row = scroll.top; row < scroll.top + down; ++row) shown.row_known[static_cast<std::size_t>(row - 1)] = false;
    }
}

// ---- the cursor --------------------------------------------------------------------------------

ShownCursor wanted_cursor(const screen::Cursor& cursor) {
    if (cursor.shape == screen::CursorShape::hidden || cursor.row > rows) return ShownCursor::hidden;
    return cursor.shape == screen::CursorShape::underline ? ShownCursor::underline : ShownCursor::normal;
}

void show_cursor(const Terminal& terminal, Shown& shown, const screen::Cursor& cursor, Output& out) {
    const ShownCursor wanted = wanted_cursor(cursor);
    if (shown.row != cursor.row || shown.column != cursor.column) {
        append(out, cheapest_move(shown, cursor.column, cursor.row).view());
        shown.column = cursor.column;
        shown.row = cursor.row;
    }
    if (shown.cursor == wanted) return;
    if (shown.cursor == ShownCursor::hidden || shown.cursor == ShownCursor::unknown) {
        append(out, terminal.show_cursor.view());
    }
    if (wanted == ShownCursor::underline) append(out, terminal.underline_shape.view());
    if (wanted == ShownCursor::normal && shown.cursor == ShownCursor::underline) {
        append(out, terminal.normal_shape.view());
    }
    shown.cursor = wanted;
}

}  // namespace

void append(Output& out, std::string_view text) {
    for (const char c : text) {
        if (out.size < out.bytes.size()) out.bytes[out.size++] = c;
    }
}

void forget(Shown& shown) {
    shown.row_known.fill(false);
    shown.pen = -1;
    shown.column = 0;
    shown.row = 0;
    shown.cursor = ShownCursor::unknown;
}

ShortString<16> move_to(int column, int row) {
    Sequence s;
    put(s, "\x1b[");
    if (row != 1 || column != 1) put_number(s, row);
    if (column != 1) {
        put(s, ";");
        put_number(s, column);
    }
    put(s, "H");
    return ShortString<16>(s.view());
}

void encode(const Terminal& terminal, Shown& shown, const ScreenImage& grid, const screen::Cursor& cursor,
            Output& out) {
    const ShownCursor wanted = wanted_cursor(cursor);
    if (wanted == ShownCursor::hidden && shown.cursor != ShownCursor::hidden) {
        append(out, terminal.hide_cursor.view());  // before drawing, so it does not flit about
        shown.cursor = ShownCursor::hidden;
    }
    if (terminal.scroll_region) {
        const Scroll scroll = best_scroll(terminal, shown, grid);
        if (scroll.lines != 0) apply_scroll(terminal, scroll, shown, out);
    }
    for (int row = 1; row <= rows; ++row) draw_row(terminal, shown, grid, row, out);
    if (wanted != ShownCursor::hidden) show_cursor(terminal, shown, cursor, out);
}

}  // namespace frame_encoder
