/*
 * Reads each emulator's screen into a Picture and compares pictures with the system's grid.
 * picture_of copies libvterm's cells directly. picture_from_tmux parses tmux's captured text,
 * applying SGR sequences to a pen and decoding UTF-8 glyphs. picture_from_xterm_js parses the
 * helper's line-per-row answer. Cells are stored row by row and addressed 1-based, so every reader
 * and comparison indexes them the same way; hardcopy_mismatch checks GNU screen's colourless text
 * copy against the grid's glyphs alone.
 */
#include "tests/e2e/picture.hpp"

#include <cstdlib>
#include <sstream>

#include "base/cp437.hpp"
#include "base/utf8.hpp"

namespace e2e {
namespace {

// Decodes one UTF-8 character at `at`, moving past it.
char32_t next_utf8(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    // The lead byte gives the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three, else
    // four; a sequence that would run past the end is taken as its single lead byte.
    int length = first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
    if (at + static_cast<std::size_t>(length) > text.size()) length = 1;
    // The lead byte keeps 0x3F >> (length - 1) of its bits, then each following byte adds six; for
    // C3 A9 that is (0x03 << 6) | 0x29 = 0xE9.
    char32_t c = length == 1 ? first : first & (0x3F >> (length - 1));
    for (int i = 1; i < length; ++i) c = (c << 6) | (byte(at + static_cast<std::size_t>(i)) & 0x3F);
    at += static_cast<std::size_t>(length);
    return c;
}

Picture empty_picture(int columns, int rows) {
    Picture p;
    p.columns = columns;
    p.rows = rows;
    p.cells.assign(static_cast<std::size_t>(columns * rows), vterm::Look{});
    return p;
}

vterm::Look& cell(Picture& p, int column, int row) {
    // Row-major and 1-based: column 1 row 2 of an 80-column picture is index 80.
    return p.cells[static_cast<std::size_t>((row - 1) * p.columns + column - 1)];
}

// The pen an SGR sequence leaves, its parameters `params` applied to `pen`.
void apply_sgr(vterm::Look& pen, std::string_view params) {
    std::vector<int> numbers;
    std::istringstream in{std::string(params)};
    // An empty parameter counts as 0, so ESC [ ; 1 m resets and then sets bold.
    for (std::string n; std::getline(in, n, ';');) numbers.push_back(n.empty() ? 0 : std::atoi(n.c_str()));
    // ESC [ m with no parameters is a reset.
    if (numbers.empty()) numbers.push_back(0);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int n = numbers[i];
        if (n == 0) {
            pen = vterm::Look{};
        } else if (n == 1) {
            pen.bold = true;
        } else if (n == 22) {
            pen.bold = false;
        } else if (n == 5) {
            pen.blink = true;
        } else if (n == 25) {
            pen.blink = false;
        } else if (n >= 30 && n <= 37) {
            pen.foreground = vterm::pc_colour(n - 30);
        } else if (n >= 90 && n <= 97) {
            pen.foreground = vterm::pc_colour(n - 90 + 8);
        } else if (n == 39) {
            // -1 stands for the terminal's own default colour, which
            // first_stale_cell_outside_the_grid treats as blank background.
            pen.foreground = -1;
        } else if (n >= 40 && n <= 47) {
            pen.background = vterm::pc_colour(n - 40);
        } else if (n >= 100 && n <= 107) {
            pen.background = vterm::pc_colour(n - 100 + 8);
        } else if (n == 49) {
            pen.background = -1;
        } else if ((n == 38 || n == 48) && i + 2 < numbers.size() && numbers[i + 1] == 5) {
            (n == 38 ? pen.foreground : pen.background) = vterm::pc_colour(numbers[i + 2]);
            // 38;5;N and 48;5;N take N as the colour and skip its two extra parameters; codes not
            // listed here are ignored.
            i += 2;
        } else if ((n == 38 || n == 48) && i + 4 < numbers.size() && numbers[i + 1] == 2) {
            (n == 38 ? pen.foreground : pen.background) = -2;  // a direct colour: never the reader's
            // 38;2;R;G;B skips its four extra parameters, so 1;38;2;1;2;3;5 still sets bold and
            // blink.
            i += 4;
        }
    }
}

}  // namespace

const vterm::Look& Picture::at(int column, int row) const {
    return cells[static_cast<std::size_t>((row - 1) * columns + column - 1)];
}

std::string Picture::row_text(int row) const {
    std::string text;
    for (int column = 1; column <= columns; ++column) {
        const char32_t c = at(column, row).glyph;
        // A glyph 0 is a cell never written and reads as a space.
        text += utf8::encode(c == 0 ? U' ' : c).view();
    }
    return text;
}

std::string Picture::text() const {
    std::string all;
    for (int row = 1; row <= rows; ++row) all += row_text(row) + "\n";
    return all;
}

std::string Picture::first_mismatch(const screen::ScreenImage& image, vterm::Palette palette, int from_row,
                                    int to_row) const {
    // A window narrower than the grid or shorter than to_row reports its size instead of any cell.
    if (columns < screen::columns || rows < to_row) {
        return "the window is " + std::to_string(columns) + "x" + std::to_string(rows);
    }
    for (int row = from_row; row <= to_row; ++row) {
        for (int column = 1; column <= screen::columns; ++column) {
            const std::size_t at_cell = screen::cell_offset(column, row);
            // The grid keeps two bytes per cell, at cell_offset and the one after; vterm::mismatch
            // judges both against the seen cell under the palette.
            const std::string why = vterm::mismatch(at(column, row), image[at_cell], image[at_cell + 1], palette);
            if (!why.empty()) return "column " + std::to_string(column) + " row " + std::to_string(row) + ": " + why;
        }
    }
    return {};
}

int Picture::mismatched_cells(const screen::ScreenImage& image, vterm::Palette palette) const {
    // Too small a window counts every grid cell as mismatched.
    if (columns < screen::columns || rows < screen::rows) return screen::columns * screen::rows;
    int count = 0;
    for (int row = 1; row <= screen::rows; ++row) {
        for (int column = 1; column <= screen::columns; ++column) {
            const std::size_t at_cell = screen::cell_offset(column, row);
            count += vterm::mismatch(at(column, row), image[at_cell], image[at_cell + 1], palette).empty() ? 0 : 1;
        }
    }
    return count;
}

std::string Picture::first_stale_cell_outside_the_grid() const {
    for (int row = 1; row <= rows; ++row) {
        // Within the grid's rows only the columns right of it are checked; below them every column
        // is.
        for (int column = row <= screen::rows ? screen::columns + 1 : 1; column <= columns; ++column) {
            const vterm::Look& seen = at(column, row);
            // A cell is blank with glyph 0 or a space and, when its colours are known, the default
            // background; tmux cells past a row's end have unknown colours, so only their glyph
            // counts.
            if ((seen.glyph != 0 && seen.glyph != U' ') || (seen.colours_known && seen.background != -1)) {
                return "column " + std::to_string(column) + " row " + std::to_string(row) + ": " + row_text(row);
            }
        }
    }
    return {};
}

bool same_picture(const Picture& a, const Picture& b) {
    // Pictures of different sizes, cursors or modes differ before any cell is looked at; the cell
    // loop then relies on equal sizes.
    if (a.columns != b.columns || a.rows != b.rows || a.cursor_column != b.cursor_column ||
        a.cursor_row != b.cursor_row || a.cursor_visible != b.cursor_visible || a.input_modes != b.input_modes) {
        return false;
    }
    for (std::size_t i = 0; i < a.cells.size(); ++i) {
        const vterm::Look& x = a.cells[i];
        const vterm::Look& y = b.cells[i];
        // Only these fields of a cell take part in the comparison.
        if (x.glyph != y.glyph || x.foreground != y.foreground || x.background != y.background || x.bold != y.bold ||
            x.blink != y.blink || x.colours_known != y.colours_known) {
            return false;
        }
    }
    return true;
}

Picture picture_of(vterm::Emulator& emulator) {
    const int columns = emulator.columns();
    const int rows = emulator.rows();
    Picture p = empty_picture(columns, rows);
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) cell(p, column, row) = emulator.look(column, row);
    }
    p.cursor_column = emulator.cursor_column();
    p.cursor_row = emulator.cursor_row();
    p.cursor_visible = emulator.cursor_visible();
    // The cursor shape is folded into input_modes, so a shape left changed shows up when modes are
    // compared with those at the start.
    p.input_modes = emulator.input_modes() + " shape " + std::to_string(emulator.cursor_shape());
    return p;
}

Picture picture_from_tmux(std::string_view captured, int columns, int rows) {
    Picture p = empty_picture(columns, rows);
    // Every cell starts with unknown colours; only cells tmux writes become known.
    for (vterm::Look& c : p.cells) c.colours_known = false;
    vterm::Look pen;  // tmux carries the pen over from one line to the next
    int row = 1;
    int column = 1;
    for (std::size_t i = 0; i < captured.size() && row <= rows;) {
        if (captured[i] == '\n') {
            ++row;
            column = 1;
            ++i;
        } else if (captured[i] == '\x1b' && i + 1 < captured.size() && captured[i + 1] == '[') {
            // A CSI sequence runs to the first of these final letters; only SGR ('m') changes the
            // pen, and the rest are skipped.
            const std::size_t end = captured.find_first_of("ABCDEFGHJKSTfmhlr", i + 2);
            // An unterminated sequence ends the parse, leaving the remaining cells blank.
            if (end == std::string_view::npos) break;
            if (captured[end] == 'm') apply_sgr(pen, captured.substr(i + 2, end - i - 2));
            i = end + 1;
        } else {
            const char32_t c = next_utf8(captured, i);
            // Glyphs beyond the picture's width are consumed but not stored.
            if (column <= columns) {
                vterm::Look& seen = cell(p, column, row);
                seen = pen;
                seen.glyph = c;
                seen.colours_known = true;
            }
            ++column;
        }
    }
    return p;
}

Picture picture_from_xterm_js(std::string_view answer) {
    std::istringstream in{std::string(answer)};
    std::string line;
    // The first line is a word, then cursor column, row, visibility flag and cursor shape; the
    // second is a label followed by the input modes.
    std::getline(in, line);
    Picture p;
    {
        std::istringstream words(line);
        std::string word;
        int visible = 1;
        std::string shape;
        words >> word >> p.cursor_column >> p.cursor_row >> visible >> shape;
        p.cursor_visible = visible != 0;
        std::getline(in, line);
        p.input_modes = line.substr(line.find(' ') + 1) + " shape " + shape;
    }
    std::vector<std::vector<vterm::Look>> rows;
    while (std::getline(in, line) && line != "end") {
        std::vector<vterm::Look>& cells = rows.emplace_back();
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            unsigned code = 0;
            int fg = -1;
            int bg = -1;
            int flags = 0;
            // Each cell is hex code point, foreground, background and flags, comma-separated:
            // 41,7,0,1 is U+0041 in colour 7 on colour 0, bold.
            std::sscanf(word.c_str(), "%x,%d,%d,%d", &code, &fg, &bg, &flags);
            vterm::Look look;
            look.glyph = code;
            // Negative colours pass through, 0 to 15 map through pc_colour, and anything higher
            // becomes -3, kept apart from the sixteen.
            look.foreground = fg < 0 ? fg : fg < 16 ? vterm::pc_colour(fg) : -3;
            look.background = bg < 0 ? bg : bg < 16 ? vterm::pc_colour(bg) : -3;
            look.bold = (flags & 1) != 0;
            look.blink = (flags & 2) != 0;
            cells.push_back(look);
        }
    }
    p.rows = static_cast<int>(rows.size());
    // The width is taken from the first row; rows are concatenated in the order they came.
    p.columns = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    for (const auto& r : rows) p.cells.insert(p.cells.end(), r.begin(), r.end());
    return p;
}

std::string hardcopy_mismatch(const screen::ScreenImage& image, std::string_view hardcopy) {
    std::istringstream in{std::string(hardcopy)};
    std::string line;
    for (int row = 1; row <= screen::rows; ++row) {
        // A missing line is compared as all spaces.
        if (!std::getline(in, line)) line.clear();
        for (int column = 1; column <= screen::columns; ++column) {
            const std::uint8_t c = image[screen::cell_offset(column, row)];
            // Bytes 0, 32 and 255 are all expected as a space.
            const bool blank = c == 0 || c == 32 || c == 255;
            // Otherwise only the low byte of the glyph's code point in cp437::unicode is expected,
            // so U+2502 would be expected as byte 0x02.
            const auto wanted = static_cast<unsigned char>(blank ? ' ' : cp437::unicode[c] & 0xFF);
            const auto seen = static_cast<unsigned char>(
                static_cast<std::size_t>(column) <= line.size() ? line[static_cast<std::size_t>(column - 1)] : ' ');
            if (seen != wanted) {
                // The whole hardcopy follows the position, for the test's log.
                return "hardcopy column " + std::to_string(column) + " row " + std::to_string(row) + ": byte " +
                       std::to_string(seen) + ", wanted " + std::to_string(wanted) + "\n" + std::string(hardcopy);
            }
        }
    }
    return {};
}

}  // namespace e2e
