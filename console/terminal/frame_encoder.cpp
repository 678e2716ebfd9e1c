#include "console/terminal/frame_encoder.hpp"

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

int changed_cells(const Shown& shown, const ScreenImage& grid, int row) {
    int count = 0;
    for (int column = 1; column <= columns; ++column) count += cell_changed(shown, grid, column, row) ? 1 : 0;
    return count;
}

bool rows_look_same(const ScreenImage& a, int row_a, const ScreenImage& b, int row_b) {
    for (int column = 1; column <= columns; ++column) {
        if (!looks_same(char_at(a, column, row_a), attribute_at(a, column, row_a), char_at(b, column, row_b),
                        attribute_at(b, column, row_b))) {
            return false;
        }
    }
    return true;
}

// A fingerprint that agrees for rows that look alike; equal fingerprints are then checked cell by cell.
std::uint32_t row_fingerprint(const ScreenImage& g, int row) {
    std::uint32_t hash = 2166136261U;
    for (int column = 1; column <= columns; ++column) {
        const std::uint8_t c = char_at(g, column, row);
        const std::uint8_t a = attribute_at(g, column, row);
        const std::uint32_t cell = is_blank(c) ? (0x20U << 8) | (a & 0xF0U) : (static_cast<std::uint32_t>(c) << 8) | a;
        hash = (hash ^ cell) * 16777619U;
    }
    return hash;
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
    if (shown.row != row || shown.column == 0 || shown.column > columns) return false;
    std::size_t cost = 0;
    for (int column = shown.column; column < to; ++column) {
        const std::uint8_t c = char_at(grid, column, row);
        if (!pen_fits(shown.pen, c, attribute_at(grid, column, row))) return false;
        cost += glyphs[c].length;
    }
    return cost <= cheapest_move(shown, to, row).size();
}

// The rest of the row from `from` on is one blank background, and erasing it beats drawing it.
bool erase_pays(const Terminal& terminal, const Shown& shown, const ScreenImage& grid, int from, int row) {
    if (!terminal.erase_fills) return false;
    const std::uint8_t a = attribute_at(grid, from, row);
    if ((a & 0x80) != 0) return false;  // erased cells take no blink
    int changed = 0;
    for (int column = from; column <= columns; ++column) {
        if (!is_blank(char_at(grid, column, row)) || (attribute_at(grid, column, row) & 0xF0) != (a & 0xF0)) {
            return false;
        }
        changed += cell_changed(shown, grid, column, row) ? 1 : 0;
    }
    return changed > 3;  // "\x1b[K" is three bytes
}

void erase_rest(const Terminal& terminal, Shown& shown, const ScreenImage& grid, int from, int row, Output& out) {
    const std::uint8_t a = attribute_at(grid, from, row);
    if (shown.pen < 0 || (shown.pen & 0xF0) != (a & 0xF0)) {
        const int target = shown.pen >= 0 ? (a & 0x70) | (shown.pen & 0x0F) : a;
        append(out, colour_change(terminal, shown.pen, static_cast<std::uint8_t>(target)).view());
        shown.pen = target;
    }
    append(out, "\x1b[K");
    for (int column = from; column <= columns; ++column) {
        const std::size_t at = screen::cell_offset(column, row);
        shown.grid[at] = char_at(grid, column, row);
        shown.grid[at + 1] = attribute_at(grid, column, row);
    }
}

void draw_row(const Terminal& terminal, Shown& shown, const ScreenImage& grid, int row, Output& out) {
    for (int column = 1; column <= columns; ++column) {
        if (!cell_changed(shown, grid, column, row)) continue;
        if (erase_pays(terminal, shown, grid, column, row)) {
            if (shown.row != row || shown.column != column) {
                append(out, cheapest_move(shown, column, row).view());
                shown.column = column;
                shown.row = row;
            }
            erase_rest(terminal, shown, grid, column, row, out);
            break;
        }
        if (shown.row == row && shown.column == column) {
            // already there
        } else if (fill_is_cheaper(shown, grid, row, column)) {
            while (shown.column < column) draw_cell(terminal, shown, grid, shown.column, row, out);
        } else {
            append(out, cheapest_move(shown, column, row).view());
            shown.column = column;
            shown.row = row;
        }
        draw_cell(terminal, shown, grid, column, row, out);
    }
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

// About what a row costs when its contents are unknown: its cells, or up to its blank end and
// an erase where erasing fills.
int unknown_row_cost(const Terminal& terminal, const ScreenImage& grid, int row) {
    if (!terminal.erase_fills) return columns;
    int last = columns;
    const std::uint8_t background = attribute_at(grid, columns, row) & 0xF0;
    while (last >= 1 && is_blank(char_at(grid, last, row)) && (attribute_at(grid, last, row) & 0xF0) == background &&
           (background & 0x80) == 0) {
        --last;
    }
    return last == columns ? columns : last + 3;
}

Scroll best_scroll(const Terminal& terminal, const Shown& shown, const ScreenImage& grid) {
    std::array<int, rows> changed{};
    int changed_rows = 0;
    for (int row = 1; row <= rows; ++row) {
        changed[static_cast<std::size_t>(row - 1)] = changed_cells(shown, grid, row);
        changed_rows += changed[static_cast<std::size_t>(row - 1)] > 0 ? 1 : 0;
    }
    Scroll best;
    if (changed_rows < 2) return best;  // nothing moved: a progress bar, a label, a number
    std::array<std::uint32_t, rows> wanted{};
    std::array<std::uint32_t, rows> have{};
    for (int row = 1; row <= rows; ++row) {
        wanted[static_cast<std::size_t>(row - 1)] = row_fingerprint(grid, row);
        have[static_cast<std::size_t>(row - 1)] = row_fingerprint(shown.grid, row);
    }
    const auto moved_here = [&](int row, int lines) {
        const int source = row + lines;
        if (source < 1 || source > rows || !shown.row_known[static_cast<std::size_t>(source - 1)]) return false;
        return wanted[static_cast<std::size_t>(row - 1)] == have[static_cast<std::size_t>(source - 1)] &&
               rows_look_same(grid, row, shown.grid, source);
    };
    for (int lines = -(rows - 1); lines <= rows - 1; ++lines) {
        if (lines == 0) continue;
        for (int first = 1; first <= rows;) {
            if (!moved_here(first, lines)) {
                ++first;
                continue;
            }
            int last = first;
            int saved = changed[static_cast<std::size_t>(first - 1)];
            while (last < rows && moved_here(last + 1, lines)) {
                ++last;
                saved += changed[static_cast<std::size_t>(last - 1)];
            }
            // The lines the move leaves blank must be sent whole.
            const int blank_from = lines > 0 ? last + 1 : first + lines;
            const int blank_to = lines > 0 ? last + lines : first - 1;
            for (int row = blank_from; row <= blank_to; ++row) {
                saved -= unknown_row_cost(terminal, grid, row) - changed[static_cast<std::size_t>(row - 1)];
            }
            if (saved - scroll_overhead > best.saving) {
                best.top = lines > 0 ? first : first + lines;
                best.bottom = lines > 0 ? last + lines : last;
                best.lines = lines;
                best.saving = saved - scroll_overhead;
            }
            first = last + 1;
        }
    }
    return best;
}

void apply_scroll(const Scroll& scroll, Shown& shown, Output& out) {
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
        if (scroll.lines != 0) apply_scroll(scroll, shown, out);
    }
    for (int row = 1; row <= rows; ++row) draw_row(terminal, shown, grid, row, out);
    if (wanted != ShownCursor::hidden) show_cursor(terminal, shown, cursor, out);
}

}  // namespace frame_encoder
