#include "hosts/terminal/frame_encoder.hpp"

#include <algorithm>
#include <array>

#include "base/cp437.hpp"
#include "base/utf8.hpp"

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

void put_number(Sequence& s, int n) { put(s, decimal(n).view()); }

// Where the bytes of a frame go: into an output, or only counted when the encoder weighs a choice.
struct Sink {
    Output* out = nullptr;
    std::size_t size = 0;
    bool narrowed_region = false;  // the bytes confine the terminal to a scroll region on the way
};

void send(Sink& sink, std::string_view text) {
    sink.size += text.size();
    if (sink.out != nullptr) append(*sink.out, text);
}

// ---- glyphs ------------------------------------------------------------------------------------

using Glyph = utf8::Encoded;

constexpr bool is_blank(std::uint8_t c) { return c == 0 || c == 32 || c == 255; }

constexpr std::array<Glyph, 256> glyphs = [] {
    std::array<Glyph, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        table[b] = utf8::encode(is_blank(static_cast<std::uint8_t>(b)) ? U' ' : cp437::unicode[b]);
    }
    return table;
}();

std::string_view glyph_text(std::uint8_t c) { return glyphs[c].view(); }

// ---- cells and rows ----------------------------------------------------------------------------

std::uint8_t char_at(const ScreenImage& g, int column, int row) { return g[screen::cell_offset(column, row)]; }
std::uint8_t attribute_at(const ScreenImage& g, int column, int row) { return g[screen::cell_offset(column, row) + 1]; }

// Two cells look alike when they show the same glyph in the same colours; a blank shows no
// foreground, so only its background (and blink bit) counts.
bool looks_same(std::uint8_t c1, std::uint8_t a1, std::uint8_t c2, std::uint8_t a2) {
    if (is_blank(c1) && is_blank(c2)) return (a1 & 0xF0) == (a2 & 0xF0);
    return c1 == c2 && a1 == a2;
}

bool cell_changed(const Shown& shown, const ScreenImage& grid, int column, int row) {
    if (!shown.row_known[static_cast<std::size_t>(row - 1)]) return true;
    return !looks_same(char_at(grid, column, row), attribute_at(grid, column, row), char_at(shown.grid, column, row),
                       attribute_at(shown.grid, column, row));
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

// The PC numbers its eight colours blue first (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 grey); terminals number them red first (1 red, 3 yellow, 4 blue, 6 cyan).
constexpr std::array<int, 8> terminal_colour = {0, 4, 2, 6, 1, 5, 3, 7};

// SGR that takes the terminal's pen from `from` (-1: unknown) to attribute `to`.
Sequence colour_change(const Terminal& terminal, int from, std::uint8_t to) {
    const bool eight = terminal.colours == Colours::eight;
    const int fg = to & 0x0F;
    const int bg_pc = (to >> 4) & 0x07;
    const int bg = terminal_colour[static_cast<std::size_t>(bg_pc)];
    const bool blink = (to & 0x80) != 0;
    // On eight colours the bright half of the palette is the dark half in bold.
    const int hue = terminal_colour[static_cast<std::size_t>(fg & 7)];
    const int fg_code = eight || fg < 8 ? 30 + hue : 90 + hue;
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
        if (((from >> 4) & 0x07) != bg_pc) parameter(s, first, 40 + bg);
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

// A backspace moves one column left and erases nothing; up to three of them are shorter than CUB.
constexpr int most_backspaces = 3;

Sequence horizontal(int columns_right) {
    if (columns_right > 0) return counted(columns_right, 'C');
    if (columns_right < -most_backspaces) return counted(-columns_right, 'D');
    Sequence s;
    for (int i = columns_right; i < 0; ++i) put(s, "\b");
    return s;
}

// A relative move down or up stops at the scroll region's margin when it starts inside the
// region, and a line feed on its bottom row scrolls it: such moves go by absolute position. (A
// frame sets the whole screen again after its scroll, so this guards against a region left by
// someone else, which forget() makes unknown.)
bool vertical_is_exact(const Shown& shown, int from, int to) {
    if (from == to) return true;
    if (shown.region_top == 0) return false;
    if (to > from) return !(from <= shown.region_bottom && to > shown.region_bottom);
    return !(from >= shown.region_top && to < shown.region_top);
}

// The shortest way from where the cursor is to (column, row).
Sequence cheapest_move(const Shown& shown, int column, int row) {
    Sequence best;
    const auto absolute = move_to(column, row);
    put(best, absolute.view());
    if (shown.column == 0 || shown.row == 0) return best;
    if (shown.column == column && shown.row == row) return {};
    if (!vertical_is_exact(shown, shown.row, row)) return best;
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

// ---- drawing ----------------------------------------------------------------------------------

// Every cell is drawn as itself. The shorter forms some terminals know are left alone, because
// the programs people run the reader in claim a terminal type they only mostly are: a repeat of
// the last glyph (REP) is dropped by some (GNU screen) and done for ASCII alone by others (tmux),
// and an erase that fills with the pen's background (bce, with EL and ECH) leaves the default
// background in GNU screen.

// A cell the pen draws as it is, with no colour change.
bool pen_fits(int pen, std::uint8_t c, std::uint8_t a) {
    if (pen < 0) return false;
    return is_blank(c) ? (pen & 0xF0) == (a & 0xF0) : pen == a;
}

void draw_cell(const Terminal& terminal, Shown& shown, const ScreenImage& grid, int column, int row, Sink& out) {
    const std::uint8_t c = char_at(grid, column, row);
    const std::uint8_t a = attribute_at(grid, column, row);
    if (!pen_fits(shown.pen, c, a)) {
        // A blank keeps the pen's foreground: only its background has to change.
        const int target = is_blank(c) && shown.pen >= 0 ? (a & 0xF0) | (shown.pen & 0x0F) : a;
        send(out, colour_change(terminal, shown.pen, static_cast<std::uint8_t>(target)).view());
        shown.pen = target;
    }
    send(out, glyph_text(c));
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

void move_for_drawing(Shown& shown, int column, int row, Sink& out) {
    if (shown.row != row || shown.column != column) {
        send(out, cheapest_move(shown, column, row).view());
        shown.column = column;
        shown.row = row;
    }
}

void draw_row(const Terminal& terminal, Shown& shown, const ScreenImage& grid, int row, Sink& out) {
    if (row_identical(shown, grid, row)) return;
    for (int column = 1; column <= columns; ++column) {
        if (!cell_changed(shown, grid, column, row)) continue;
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

// ---- the cursor --------------------------------------------------------------------------------

ShownCursor wanted_cursor(const screen::Cursor& cursor) {
    if (cursor.shape == screen::CursorShape::hidden || cursor.row > rows) return ShownCursor::hidden;
    return cursor.shape == screen::CursorShape::underline ? ShownCursor::underline : ShownCursor::normal;
}

void show_cursor(const Terminal& terminal, Shown& shown, const screen::Cursor& cursor, Sink& out) {
    const ShownCursor wanted = wanted_cursor(cursor);
    if (shown.row != cursor.row || shown.column != cursor.column) {
        send(out, cheapest_move(shown, cursor.column, cursor.row).view());
        shown.column = cursor.column;
        shown.row = cursor.row;
    }
    if (shown.cursor == wanted) return;
    if (shown.cursor == ShownCursor::hidden || shown.cursor == ShownCursor::unknown) {
        send(out, terminal.show_cursor.view());
    }
    if (wanted == ShownCursor::underline) send(out, terminal.underline_shape.view());
    if (wanted == ShownCursor::normal && shown.cursor == ShownCursor::underline) {
        send(out, terminal.normal_shape.view());
    }
    shown.cursor = wanted;
}

// ---- scrolling ---------------------------------------------------------------------------------

// Rows top..bottom move by `lines` (positive: up) inside a scroll region; none when lines is 0.
struct Scroll {
    int top = 0;
    int bottom = 0;
    int lines = 0;
};

// Sets the region, scrolls it and sets the whole screen again, all in the frame's one write: no
// region outlives the frame, so that a program killed beyond catching (SIGKILL) or stopped
// (SIGSTOP) between keys leaves the user's shell scrolling the whole screen.
void apply_scroll(const Terminal& terminal, const window_size::Window& window, const Scroll& scroll, Shown& shown,
                  Sink& out) {
    if (window_size::wider_than_grid(window)) {
        send(out, "\x1b[m");  // the lines brought in stay in the terminal's own background
        shown.pen = -1;
    }
    const bool narrower = scroll.top != 1 || scroll.bottom != rows;
    if (narrower) {
        Sequence region;
        put(region, "\x1b[");
        put_number(region, scroll.top);
        put(region, ";");
        put_number(region, scroll.bottom);
        put(region, "r");
        send(out, region.view());  // this homes the cursor
        out.narrowed_region = true;
    }
    const int count = scroll.lines > 0 ? scroll.lines : -scroll.lines;
    if (terminal.scroll_lines) {
        send(out, counted(count, scroll.lines > 0 ? 'S' : 'T').view());
    } else {
        send(out, move_to(1, scroll.top).view());
        send(out, counted(count, scroll.lines > 0 ? 'M' : 'L').view());
    }
    if (narrower) send(out, full_region);
    shown.region_top = 1;
    shown.region_bottom = rows;
    // Where the cursor stands now, terminals disagree.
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
    // The rows the move leaves empty take the pen's background in some terminals and their own
    // in others: they count as unknown and are drawn whole.
    const auto vacate = [&](int row) { shown.row_known[static_cast<std::size_t>(row - 1)] = false; };
    if (scroll.lines > 0) {
        for (int row = scroll.top; row <= scroll.bottom - scroll.lines; ++row) copy_row(row, row + scroll.lines);
        for (int row = scroll.bottom - scroll.lines + 1; row <= scroll.bottom; ++row) vacate(row);
    } else {
        const int down = -scroll.lines;
        for (int row = scroll.bottom; row >= scroll.top + down; --row) copy_row(row, row - down);
        for (int row = scroll.top; row < scroll.top + down; ++row) vacate(row);
    }
}

// Everything after hiding the cursor: the scroll, if any, the rows and the cursor.
void draw_frame(const Terminal& terminal, const window_size::Window& window, Shown& shown, const ScreenImage& grid,
                const screen::Cursor& cursor, const Scroll& scroll, Sink& out) {
    if (scroll.lines != 0) apply_scroll(terminal, window, scroll, shown, out);
    for (int row = 1; row <= rows; ++row) draw_row(terminal, shown, grid, row, out);
    if (wanted_cursor(cursor) != ShownCursor::hidden) show_cursor(terminal, shown, cursor, out);
}

// What the frame costs in bytes with `scroll`: drawn on a copy and counted, not sent.
std::size_t frame_cost(const Terminal& terminal, const window_size::Window& window, const Shown& shown,
                       const ScreenImage& grid, const screen::Cursor& cursor, const Scroll& scroll) {
    Sink tally;
    Shown trial = shown;
    draw_frame(terminal, window, trial, grid, cursor, scroll, tally);
    return tally.size;
}

std::uint64_t row_hash(const ScreenImage& grid, int row) {
    std::uint64_t hash = 14695981039346656037ULL;
    const std::size_t from = screen::cell_offset(1, row);
    for (std::size_t i = from; i < from + columns * 2; ++i) hash = (hash ^ grid[i]) * 1099511628211ULL;
    return hash;
}

// A row of one cell repeated (an empty line) matches too many others to tell a move by.
bool uniform_row(const ScreenImage& grid, int row) {
    const std::size_t from = screen::cell_offset(1, row);
    for (std::size_t i = from + 2; i < from + columns * 2; i += 2) {
        if (grid[i] != grid[from] || grid[i + 1] != grid[from + 1]) return false;
    }
    return true;
}

// A block of rows of the new grid that the terminal already shows `lines` rows further down
// (positive) or up, and how many rows of it are telling (not empty).
struct Candidate {
    Scroll scroll;
    int telling_rows = 0;
};

inline constexpr std::size_t max_candidates = 4;

struct Candidates {
    std::array<Candidate, max_candidates> list{};
    std::size_t count = 0;

    // Keeps the blocks with the most telling rows.
    void offer(const Candidate& c) {
        std::size_t at = count < max_candidates ? count++ : max_candidates - 1;
        if (at == max_candidates - 1 && count == max_candidates && list[at].telling_rows >= c.telling_rows) return;
        list[at] = c;
        for (; at > 0 && list[at - 1].telling_rows < list[at].telling_rows; --at) std::swap(list[at - 1], list[at]);
    }
};

// Every run of consecutive rows that stand unchanged a few rows away on the terminal, as the
// scroll that would bring them to their place.
Candidates find_candidates(const Shown& shown, const ScreenImage& grid) {
    std::array<std::uint64_t, rows> now{};
    std::array<std::uint64_t, rows> before{};
    std::array<bool, rows> telling{};
    for (int row = 1; row <= rows; ++row) {
        const auto r = static_cast<std::size_t>(row - 1);
        now[r] = row_hash(grid, row);
        before[r] = row_hash(shown.grid, row);
        telling[r] = !uniform_row(grid, row);
    }
    Candidates found;
    for (int lines = -(rows - 1); lines <= rows - 1; ++lines) {
        if (lines == 0) continue;
        int first = 0;
        int telling_rows = 0;
        for (int row = 1; row <= rows + 1; ++row) {
            const int source = row + lines;
            const bool matches = row <= rows && source >= 1 && source <= rows &&
                                 shown.row_known[static_cast<std::size_t>(source - 1)] &&
                                 now[static_cast<std::size_t>(row - 1)] == before[static_cast<std::size_t>(source - 1)];
            if (matches) {
                if (first == 0) first = row;
                telling_rows += telling[static_cast<std::size_t>(row - 1)] ? 1 : 0;
                continue;
            }
            if (first != 0 && telling_rows > 0) {
                const int last = row - 1;
                found.offer(Candidate{Scroll{lines > 0 ? first : first + lines, lines > 0 ? last + lines : last, lines},
                                      telling_rows});
            }
            first = 0;
            telling_rows = 0;
        }
    }
    return found;
}

// The scroll, if any, that makes the frame cheapest. Each block found is tried, then widened a
// row at a time while that saves more: a row next to it may differ from its source in a few cells
// only, as the viewer's frame marks over the first line of its window.
Scroll cheapest_scroll(const Terminal& terminal, const window_size::Window& window, const Shown& shown,
                       const ScreenImage& grid, const screen::Cursor& cursor) {
    int changed_rows = 0;
    for (int row = 1; row <= rows; ++row) changed_rows += row_identical(shown, grid, row) ? 0 : 1;
    if (changed_rows < 2) return {};  // nothing moved: a progress bar, a label, a number
    const Candidates candidates = find_candidates(shown, grid);
    if (candidates.count == 0) return {};

    Scroll best;
    std::size_t best_cost = frame_cost(terminal, window, shown, grid, cursor, best);
    for (std::size_t i = 0; i < candidates.count; ++i) {
        Scroll scroll = candidates.list[i].scroll;
        std::size_t cost = frame_cost(terminal, window, shown, grid, cursor, scroll);
        for (bool widened = true; widened;) {
            widened = false;
            for (const Scroll wider : {Scroll{scroll.top - 1, scroll.bottom, scroll.lines},
                                       Scroll{scroll.top, scroll.bottom + 1, scroll.lines}}) {
                if (wider.top < 1 || wider.bottom > rows) continue;
                const std::size_t wider_cost = frame_cost(terminal, window, shown, grid, cursor, wider);
                if (wider_cost < cost) {
                    scroll = wider;
                    cost = wider_cost;
                    widened = true;
                    break;
                }
            }
        }
        if (cost < best_cost) {
            best = scroll;
            best_cost = cost;
        }
    }
    return best;
}

}  // namespace

void append(Output& out, std::string_view text) {
    for (const char c : text) {
        if (out.size < out.bytes.size()) out.bytes[out.size++] = c;
    }
}

bool region_set(const Shown& shown) { return !(shown.region_top == 1 && shown.region_bottom == screen::rows); }

void forget(Shown& shown) {
    shown.region_top = 0;
    shown.region_bottom = 0;
    shown.row_known.fill(false);
    shown.pen = -1;
    shown.column = 0;
    shown.row = 0;
    shown.cursor = ShownCursor::unknown;
}

ShortString<12> decimal(int n) {
    std::array<char, 12> digits{};
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0 && count < digits.size());
    ShortString<12> text;
    while (count > 0) text.chars[text.length++] = digits[--count];
    return text;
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

bool encode(const Terminal& terminal, const window_size::Window& window, Shown& shown, const ScreenImage& grid,
            const screen::Cursor& cursor, Output& out) {
    Sink sink{&out};
    if (shown.region_top == 0) {
        // Not known: the whole screen again, so that relative moves go where they are meant to.
        if (terminal.scroll_region) send(sink, full_region);
        shown.region_top = 1;
        shown.region_bottom = rows;
        shown.column = 0;
        shown.row = 0;
    }
    const ShownCursor wanted = wanted_cursor(cursor);
    if (wanted == ShownCursor::hidden && shown.cursor != ShownCursor::hidden) {
        send(sink, terminal.hide_cursor.view());  // before drawing, so it does not flit about
        shown.cursor = ShownCursor::hidden;
    }
    const Scroll scroll = terminal.scroll_region ? cheapest_scroll(terminal, window, shown, grid, cursor) : Scroll{};
    draw_frame(terminal, window, shown, grid, cursor, scroll, sink);
    return sink.narrowed_region;
}

}  // namespace frame_encoder
