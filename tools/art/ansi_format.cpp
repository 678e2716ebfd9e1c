/*
 * Reads an ANSI byte stream onto a canvas and writes a canvas back out as ANSI. read walks the
 * body byte by byte. It hands each ESC to control_sequence, which parses the parameters and then
 * changes the pen through select_graphic_rendition, moves or saves the cursor, or blanks cells;
 * other bytes go to draw. All of these share one Reader holding the cursor, the saved cursor and
 * the pen, and the first Refusal from any of them stops the read at once with the canvas partly
 * drawn. write turns cells back into glyphs, using the SGR parameters that sgr works out between
 * neighbouring attributes.
 */
#include "tools/art/ansi_format.hpp"

#include <algorithm>
#include <string>

namespace art::ansi {
namespace {

constexpr std::uint8_t tab = 0x09;
constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t carriage_return = 0x0D;
constexpr std::uint8_t escape = 0x1B;
// Numbers in a sequence are kept up to this; a larger one, which no move or colour inside the
// piece can use, is kept as `over_largest` and told as "a number over 9999".
constexpr int largest_parameter = 9999;
// Digits are clamped to this value as they arrive, so 12345 and 99999999 both end as 10000 and the
// int cannot overflow; every later test for an oversized number is a test for greater than
// largest_parameter.
constexpr int over_largest = largest_parameter + 1;

// The clamped value is printed as a phrase rather than as 10000, because the number actually given
// was lost in the clamp.
std::string number_text(int n) {
    return n > largest_parameter ? "a number over " + std::to_string(largest_parameter) : std::to_string(n);
}

// ANSI numbers its eight colours red-green-blue as bits 0-2; the PC's attribute has blue in bit 0.
constexpr int pc_colour(int ansi_colour) { return (ansi_colour & 1) << 2 | (ansi_colour & 2) | (ansi_colour & 4) >> 2; }
// Example: ANSI colour 1 (red) has bit 0 set, which moves to bit 2, giving PC colour 4; ANSI 3
// (red and green) gives 6.
constexpr int ansi_colour(int pc) { return pc_colour(pc); }  // the swap is its own inverse

// The pen: what SGR sets, as the editors keep it (bold brightens the foreground).
struct Pen {
    int foreground = 7;
    bool bold = false;
    int background = 0;
    // Background goes in bits 4-6, bold in bit 3 and foreground in bits 0-2, so the default pen
    // gives 0x07 and bold foreground 4 on background 1 gives 0x1C.
    std::uint8_t attribute() const { return static_cast<std::uint8_t>(background << 4 | (bold ? 8 : 0) | foreground); }
};

// The reading state shared by control_sequence, draw and blank_cells: the input, the frame's
// limits, the canvas being filled, and the cursor and pen they move.
struct Reader {
    const std::vector<std::uint8_t>& body;
    const Frame& frame;
    Canvas& canvas;
    Pen pen;
    int row = 0;  // 0-based; wraps and line feeds may take it below the frame, where nothing may be drawn
    int column = 0;
    // Set by ESC [ s and put back by ESC [ u with no bounds check, so a restored row below the
    // frame is refused only at the next glyph.
    int saved_row = 0;
    int saved_column = 0;
};

Refusal undefined(std::size_t at, const std::string& what) {
    return Refusal{at, what + ": a sequence this format does not define"};
}

std::string piece_text(const Frame& frame) { return "the 80x" + std::to_string(frame.rows) + " piece"; }

// Where a move takes the cursor, 0-based; `row_over` and `column_over` where the sequence gave
// that position as a number over the largest.
struct Place {
    int row = 0;
    int column = 0;
    bool row_over = false;
    bool column_over = false;
};

// The target is told 1-based, or as the over-largest phrase for a coordinate that was clamped, so
// a row given as 99999 reads as over 9999 rather than 10000.
Refusal outside(std::size_t at, const Frame& frame, const Place& place) {
    const auto text = [](int zero_based, bool over) {
        return over ? number_text(over_largest) : std::to_string(zero_based + 1);
    };
    return Refusal{at, "the cursor moves to row " + text(place.row, place.row_over) + ", column " +
                           text(place.column, place.column_over) + ", outside " + piece_text(frame)};
}

Refusal far_move(std::size_t at, const Frame& frame, const char* direction) {
    return Refusal{at, "the cursor moves " + std::string(direction) + " by " + number_text(over_largest) +
                           ", outside " + piece_text(frame)};
}

// Blanked cells take the current pen's attribute, so an erase after SGR 44 leaves a coloured
// background. The range is clipped to the canvas at both ends, so an erase with the cursor below
// the frame touches nothing.
void blank_cells(Reader& r, int from_cell, int to_cell) {  // cells counted row-major, [from, to)
    for (int cell = std::max(from_cell, 0); cell < to_cell && cell < r.frame.rows * columns; ++cell) {
        r.canvas.cells[static_cast<std::size_t>(cell) * 2] = r.frame.blank_glyph;
        r.canvas.cells[static_cast<std::size_t>(cell) * 2 + 1] = r.pen.attribute();
    }
}

// Parameters apply in order, so ESC [ 0 ; 1 ; 31 m resets and then sets bold red. The first
// unsupported parameter refuses the sequence, though the ones before it have already changed the
// pen.
std::optional<Refusal> select_graphic_rendition(Reader& r, const std::vector<int>& parameters, std::size_t at) {
    for (const int given : parameters) {
        // An empty parameter counts as 0, so ESC [ m and ESC [ ; 1 m both begin with a reset.
        const int p = given < 0 ? 0 : given;
        if (p == 0) {
            r.pen = Pen{};
        } else if (p == 1) {
            r.pen.bold = true;
        } else if (p == 22) {
            r.pen.bold = false;
        } else if (p == 5 || p == 6) {
            return Refusal{
                at, "blinking or iCE colours (SGR " + number_text(p) + "): the magazine shows backgrounds 0-7 only"};
        } else if (p == 25) {
            // blink off: it never was on
        } else if (p >= 30 && p <= 37) {
            // Example: SGR 31 is ANSI colour 1 and lands as PC colour 4.
            r.pen.foreground = pc_colour(p - 30);
        } else if (p == 39) {
            r.pen.foreground = 7;
        } else if (p >= 40 && p <= 47) {
            r.pen.background = pc_colour(p - 40);
        } else if (p == 49) {
            r.pen.background = 0;
        } else {
            return undefined(at, "SGR " + number_text(p));
        }
    }
    return std::nullopt;
}

// One control sequence, ESC [ parameters final, starting at `at`; `next` is set past it.
std::optional<Refusal> control_sequence(Reader& r, std::size_t at, std::size_t& next) {
    const auto& body = r.body;
    // An ESC as the very last byte has nothing after it to parse.
    if (at + 1 >= body.size()) return Refusal{at, "an escape sequence without its end"};
    if (body[at + 1] != '[') return undefined(at, "ESC followed by byte " + std::to_string(body[at + 1]));
    std::size_t i = at + 2;
    char private_marker = 0;
    // A private marker ('<' to '?') is taken only straight after the bracket.
    if (i < body.size() && body[i] >= 0x3C && body[i] <= 0x3F) private_marker = static_cast<char>(body[i++]);
    std::vector<int> parameters;
    int value = -1;  // -1: none given
    for (;; ++i) {
        if (i >= body.size()) return Refusal{at, "an escape sequence without its end"};
        const std::uint8_t c = body[i];
        if (c >= '0' && c <= '9') {
            value = std::min(over_largest, std::max(value, 0) * 10 + (c - '0'));
        } else if (c == ';') {
            // A semicolon closes the current parameter even when it is empty, so ESC [ ; 5 H gives
            // the parameters -1 and 5.
            parameters.push_back(value);
            value = -1;
        } else if (c >= 0x40 && c <= 0x7E) {
            break;
        } else {
            return undefined(at, "byte " + std::to_string(c) + " inside an escape sequence");
        }
    }
    // The last parameter is always pushed, so the list is never empty and ESC [ m yields a single
    // -1.
    parameters.push_back(value);
    next = i + 1;
    const char final_byte = static_cast<char>(body[i]);
    // A missing parameter and a zero one both take the fallback, so ESC [ 0 A moves one row, just
    // as ESC [ A does.
    auto parameter = [&](std::size_t n, int fallback) {
        return n < parameters.size() && parameters[n] > 0 ? parameters[n] : fallback;
    };
    const std::string name = std::string(1, final_byte);
    if (private_marker != 0) {
        // Switches that editors put in front of a piece: line wrap on, the cursor shown or hidden,
        // iCE colours on or off (which only SGR 5 would use, and that is refused).
        const int mode = parameter(0, 0);
        // Only ?7h, ?25h, ?25l, ?33h and ?33l pass, and none of them changes any state here.
        const bool harmless =
            private_marker == '?' && ((final_byte == 'h' && mode == 7) ||
                                      ((final_byte == 'h' || final_byte == 'l') && (mode == 25 || mode == 33)));
        if (!harmless) return undefined(at, "ESC [" + std::string(1, private_marker) + number_text(mode) + name);
        return std::nullopt;
    }
    // Moves are worked out on a copy, and the cursor changes only once the target passes the
    // bounds check at the end.
    Place place{r.row, r.column};
    int& row = place.row;
    int& column = place.column;
    // A count over the largest number takes the cursor out of any piece, from wherever it stands.
    const int count = parameter(0, 1);
    const bool far = count > largest_parameter;
    switch (final_byte) {
        // SGR returns at once and skips the bounds check, which only cursor moves need.
        case 'm': return select_graphic_rendition(r, parameters, at);
        case 'H':
        case 'f':
            row = parameter(0, 1) - 1;
            column = parameter(1, 1) - 1;
            // Example: ESC [ 30 ; 81 H gives the 0-based column 80, outside the 80 columns, and
            // the refusal names row 30, column 81.
            place.row_over = parameter(0, 1) > largest_parameter;
            place.column_over = parameter(1, 1) > largest_parameter;
            break;
        // One line for each short control, as the sequences are listed.
        // clang-format off
        case 'A': if (far) return far_move(at, r.frame, "up"); row -= count; break;
        case 'B': if (far) return far_move(at, r.frame, "down"); row += count; break;
        case 'C': if (far) return far_move(at, r.frame, "right"); column += count; break;
        case 'D': if (far) return far_move(at, r.frame, "left"); column -= count; break;
        case 's': r.saved_row = r.row; r.saved_column = r.column; return std::nullopt;
        case 'u': r.row = r.saved_row; r.column = r.saved_column; return std::nullopt;
        case 'J': {
            // The cursor as a row-major cell index, the same count blank_cells uses. Mode 1 erases
            // up to and including the cursor cell, hence cursor + 1, and mode 2 also homes the
            // cursor.
            const int cursor = r.row * columns + r.column;
            const int mode = parameter(0, 0);
            if (mode == 0) blank_cells(r, cursor, r.frame.rows * columns);
            else if (mode == 1) blank_cells(r, 0, cursor + 1);
            else if (mode == 2) { blank_cells(r, 0, r.frame.rows * columns); r.row = 0; r.column = 0; }
            else return undefined(at, "ESC [" + number_text(mode) + "J");
            return std::nullopt;
        }
        case 'K': {
            // The first cell of the cursor's row; mode 1 again includes the cursor cell.
            const int start = r.row * columns;
            const int mode = parameter(0, 0);
            if (mode == 0) blank_cells(r, start + r.column, start + columns);
            else if (mode == 1) blank_cells(r, start, start + r.column + 1);
            else if (mode == 2) blank_cells(r, start, start + columns);
            else return undefined(at, "ESC [" + number_text(mode) + "K");
            return std::nullopt;
        }
        // clang-format on
        default: return undefined(at, "ESC [ ... " + name);
    }
    // Relative moves are not held at the edges: ESC [ 2 D in the first column gives column -2 and
    // is refused.
    if (row < 0 || row >= r.frame.rows || column < 0 || column >= columns) return outside(at, r.frame, place);
    r.row = row;
    r.column = column;
    return std::nullopt;
}

std::optional<Refusal> draw(Reader& r, std::uint8_t glyph, std::size_t at) {
    // A cursor that wrapped or line-fed past the last row is allowed until a glyph is drawn there.
    if (r.row >= r.frame.rows) {
        return Refusal{at, "a glyph on row " + std::to_string(r.row + 1) + ": the piece has " +
                               std::to_string(r.frame.rows) + " rows"};
    }
    const auto cell = (static_cast<std::size_t>(r.row) * columns + static_cast<std::size_t>(r.column)) * 2;
    r.canvas.cells[cell] = glyph;
    r.canvas.cells[cell + 1] = r.pen.attribute();
    // The wrap happens as soon as column 80 is written, so 80 glyphs followed by CR LF leave an
    // empty row between.
    if (++r.column == columns) {
        r.column = 0;
        ++r.row;
    }
    return std::nullopt;
}

// The SGR parameters that take the pen from `from` to attribute `to`.
std::string sgr(std::uint8_t from, std::uint8_t to) {
    std::string parameters;
    auto add = [&](int p) {
        if (!parameters.empty()) parameters += ';';
        parameters += std::to_string(p);
    };
    if ((from & 0x08) != 0 && (to & 0x08) == 0) {
        add(0);  // bold only ends with a reset
        // After the reset the comparisons below start from the plain attribute, so colours of `to`
        // that match it are not sent again.
        from = plain_attribute;
    }
    if ((to & 0x08) != 0 && (from & 0x08) == 0) add(1);
    if ((to & 0x07) != (from & 0x07)) add(30 + ansi_colour(to & 0x07));
    if ((to & 0x70) != (from & 0x70)) add(40 + ansi_colour((to >> 4) & 0x07));
    return "\x1b[" + parameters + "m";
}

}  // namespace

std::optional<Refusal> read(const std::vector<std::uint8_t>& body, const std::optional<sauce::Record>& record,
                            const Frame& frame, Canvas& canvas) {
    // A SAUCE record is optional. When one is present it must describe character data with a file
    // type no higher than ANSI's, and a width of 80 or 0; each refusal points at the offending
    // field's offset.
    if (record) {
        if (record->data_type != sauce::character_data || record->file_type > sauce::ansi_file_type) {
            return Refusal{record->offset + sauce::data_type_at,
                           "the SAUCE record describes data type " + std::to_string(record->data_type) +
                               ", file type " + std::to_string(record->file_type) + ", not ANSI (1, 1)"};
        }
        if (record->info1 != 0 && record->info1 != columns) {
            return Refusal{record->offset + sauce::info1_at,
                           "the piece is " + std::to_string(record->info1) + " columns wide; the magazine shows 80"};
        }
    }
    // Empty means that no byte comes before the end-of-file mark.
    if (body.empty() || body[0] == sauce::end_of_file_mark) return Refusal{0, "the file is empty"};
    // The canvas is reset only after the SAUCE checks, so a refused record leaves it as it was.
    canvas = blank_canvas(frame);
    Reader r{body, frame, canvas, Pen{}};
    for (std::size_t at = 0; at < body.size();) {
        const std::uint8_t byte = body[at];
        // Any bytes after the end-of-file mark are ignored.
        if (byte == sauce::end_of_file_mark) break;
        if (byte == escape) {
            std::size_t next = at;
            // On success next points past the final byte, so the loop moves on without ++at.
            if (auto refusal = control_sequence(r, at, next)) return refusal;
            at = next;
            continue;
        }
        if (byte == line_feed) {
            // LF also returns to column 1 and may take the row past the frame; only a later glyph
            // there is refused.
            ++r.row;
            r.column = 0;
        } else if (byte == carriage_return) {
            r.column = 0;
        } else if (byte == tab) {
            // Example: column 5 goes to 8, and column 75 would go to 80 but stops at 79. A tab
            // draws nothing and never wraps.
            r.column = std::min(columns - 1, (r.column / 8 + 1) * 8);
        } else if (auto refusal = draw(r, byte, at)) {
            return refusal;
        }
        ++at;
    }
    return std::nullopt;
}

Written write(const Canvas& canvas, std::uint8_t blank_glyph) {
    Written out;
    std::uint8_t attribute = plain_attribute;
    auto put = [&](const std::string& text) { out.bytes.insert(out.bytes.end(), text.begin(), text.end()); };
    for (int row = 0; row < canvas.rows; ++row) {
        const std::uint8_t* cells = canvas.cells.data() + static_cast<std::size_t>(row) * row_bytes;
        // Example: a row whose cells after the tenth are all blank in the plain attribute writes
        // ten cells and then CR LF, and an all-blank row is a bare CR LF.
        int end = columns;
        while (end > 0 && cells[(end - 1) * 2] == blank_glyph && cells[(end - 1) * 2 + 1] == plain_attribute) --end;
        for (int column = 0; column < end; ++column) {
            const std::uint8_t cell_attribute = cells[column * 2 + 1];
            if (cell_attribute != attribute) {
                put(sgr(attribute, cell_attribute));
                attribute = cell_attribute;
            }
            std::uint8_t glyph = cells[column * 2];
            for (const StandIn& stand_in : stand_ins) {
                if (glyph == stand_in.glyph) {
                    glyph = stand_in.written_as;
                    ++out.stand_in_cells;
                    break;
                }
            }
            out.bytes.push_back(glyph);
        }
        // A full row gets no CR LF because the reader wraps after column 80 by itself; adding one
        // would skip a row.
        if (end < columns) put("\r\n");
    }
    // The closing reset leaves the pen plain after the piece, whatever attribute came last.
    put("\x1b[0m");
    return out;
}

}  // namespace art::ansi
