// The content compiler: reads the magazine's sources (pictures, article units, catalog text),
// checks every rule the reader relies on, and writes them out as constant data plus the
// executable's tail. Any fault is reported as FILE:LINE: message, and the build stops.
//
// usage: contentc CONTENT_DIR OUT_DIR
//   writes OUT_DIR/content_data.cpp, OUT_DIR/catalog_tail.hpp and OUT_DIR/tail.bin
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp437.hpp"
#include "base/utf8.hpp"
#include "catalog/catalog.hpp"
#include "content/article_table.hpp"
#include "content/picture_table.hpp"
#include "content/positions.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A row is 80 cells of glyph and attribute, 160 bytes, so a picture of 25 rows is the 25 * 160 =
// 4000 bytes used below.
constexpr int row_cells = 80;
constexpr std::uint8_t default_attribute = 0x07;
// The attribute of every cell in a picture block's rows past the 25 stored ones.
constexpr std::uint8_t hidden_row_attribute = 0x0F;

// Counts every fault told so far; main writes nothing while it is not zero.
int faults = 0;

// Each fault is printed at once as WHERE: message, so the faults of all sources are listed before
// main decides.
void fault(const std::string& where, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", where.c_str(), message.c_str());
    ++faults;
}

// An unreadable file is a fault and gives empty text, which then brings further faults such as a
// wrong row count.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fault(path, "cannot be read");
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits only on '\n', so a CR before it stays part of the line; a final line without '\n' still
// counts.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Decodes one UTF-8 sequence at `at`; returns -1 for malformed input.
long decode_utf8(std::string_view s, std::size_t& at) {
    // Requires at < s.size(). Bytes C3 A9 decode to (0x03 << 6) | 0x29 = 0xE9. A bad lead byte is
    // stepped over; a bad continuation byte is left unconsumed at `at`.
    const auto b0 = static_cast<unsigned char>(s[at]);
    int extra = 0;
    long cp = 0;
    if (b0 < 0x80) {
        cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        cp = b0 & 0x1F;
        extra = 1;
    } else if ((b0 & 0xF0) == 0xE0) {
        cp = b0 & 0x0F;
        extra = 2;
    } else if ((b0 & 0xF8) == 0xF0) {
        cp = b0 & 0x07;
        extra = 3;
    } else {
        ++at;
        return -1;
    }
    ++at;
    for (int i = 0; i < extra; ++i, ++at) {
        if (at >= s.size() || (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (static_cast<unsigned char>(s[at]) & 0x3F);
    }
    return cp;
}

// Accepts both letter cases; -1 marks a non-hex character, which every caller tests before using
// the value.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One source row (the text after '|') as 160 bytes; `fill` is the character for unused cells.
Bytes compile_row(std::string_view text, std::uint8_t fill, const std::string& where) {
    // Markup: {{ is a brace glyph, {#HH} a glyph by code, {X} sets the foreground and keeps the
    // background, {BX} sets both. Each glyph takes the attribute current when read, and padding
    // takes the one current at the end: "{1E}Hi" gives 'H',0x1E,'i',0x1E and 78 fill cells in
    // 0x1E.
    Bytes cells;
    std::uint8_t attribute = default_attribute;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\t') {
            fault(where, "a tab is not allowed");
            // On a fault the row is 160 zero bytes, so the row count and every later offset stay
            // as in the source.
            return Bytes(row_cells * 2, 0);
        }
        if (text[at] == '{') {
            if (at + 1 < text.size() && text[at + 1] == '{') {
                cells.push_back('{');
                cells.push_back(attribute);
                at += 2;
                continue;
            }
            const std::size_t close = text.find('}', at);
            // Without a closing brace the inside is empty, which no form accepts, so it ends as
            // unknown markup.
            const std::string_view inside = close == std::string_view::npos ? "" : text.substr(at + 1, close - at - 1);
            bool ok = true;
            if (inside.size() == 3 && inside[0] == '#' && hex_value(inside[1]) >= 0 && hex_value(inside[2]) >= 0) {
                cells.push_back(static_cast<std::uint8_t>(hex_value(inside[1]) * 16 + hex_value(inside[2])));
                cells.push_back(attribute);
            } else if (inside.size() == 1 && hex_value(inside[0]) >= 0) {
                attribute = static_cast<std::uint8_t>((attribute & 0xF0) | hex_value(inside[0]));
            } else if (inside.size() == 2 && hex_value(inside[0]) >= 0 && hex_value(inside[1]) >= 0) {
                if (hex_value(inside[0]) >= 8) {
                    // Told but still applied, so reading goes on and other faults in the row are
                    // found.
                    fault(where, "background " + std::string(1, inside[0]) + " would blink");
                }
                attribute = static_cast<std::uint8_t>(hex_value(inside[0]) * 16 + hex_value(inside[1]));
            } else {
                ok = false;
            }
            if (!ok) {
                // at + 2: one for 1-based counting and one for the '|' the caller stripped off.
                fault(where, "unknown colour markup at byte " + std::to_string(at + 2));
                return Bytes(row_cells * 2, 0);
            }
            at = close + 1;
            continue;
        }
        const std::size_t start = at;
        const long cp = decode_utf8(text, at);
        const int byte = cp < 0 ? -1 : cp437::byte_for(static_cast<char32_t>(cp));
        if (byte < 0) {
            char code[24];
            std::snprintf(code, sizeof code, "U+%04lX", cp < 0 ? 0L : cp);
            fault(where, "character " + std::string(text.substr(start, at - start)) + " (" + code +
                             ") is not in code page 437");
            return Bytes(row_cells * 2, 0);
        }
        cells.push_back(static_cast<std::uint8_t>(byte));
        cells.push_back(attribute);
    }
    if (cells.size() > row_cells * 2) {
        fault(where, "row is " + std::to_string(cells.size() / 2) + " cells wide, more than 80");
        // Cut to 80 cells after the fault so the row still takes exactly 160 bytes.
        cells.resize(row_cells * 2);
    }
    while (cells.size() < row_cells * 2) {
        cells.push_back(fill);
        cells.push_back(attribute);
    }
    return cells;
}

struct SourceRow {
    Bytes cells;
    std::string where;
};

// ---- pictures ----------------------------------------------------------------------------

using Picture = content::PictureRow;
// The pictures in the order they are compiled and written; main pairs images[i] with pictures[i].
constexpr const auto& pictures = content::picture_table;

// Columns and rows count from 1 in an 80-column image: (1, 1) is byte 0 and (80, 25) is ((24 * 80)
// + 79) * 2 = 3998.
std::uint8_t char_at(const Bytes& image, int column, int row) {
    return image[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2)];
}
std::uint8_t attribute_at(const Bytes& image, int column, int row) {
    return image[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2 + 1)];
}
// Blank means glyph 0, space or 255 on a black background. 0x70 takes the three background colour
// bits, so the foreground and the top bit do not matter.
bool blank_at(const Bytes& image, int column, int row) {
    const std::uint8_t c = char_at(image, column, row);
    return (c == 0 || c == ' ' || c == 255) && (attribute_at(image, column, row) & 0x70) == 0;
}

// Only the first non-blank column in the range is told; the fault names file:row N, the image row,
// not a source line.
void expect_blank(const Bytes& image, const std::string& file, int row, int from, int to) {
    for (int column = from; column <= to; ++column) {
        if (!blank_at(image, column, row)) {
            fault(file + ":row " + std::to_string(row), "column " + std::to_string(column) +
                                                            " must be blank on black");
            return;
        }
    }
}

// Each byte of `text` is compared with the glyph byte as is, so text must be given in code page
// 437; an attribute of -1 skips the colour test.
void expect_text(const Bytes& image, const std::string& file, int row, int column, std::string_view text,
                 int attribute = -1) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int c = column + static_cast<int>(i);
        if (char_at(image, c, row) != static_cast<std::uint8_t>(text[i]) ||
            (attribute >= 0 && attribute_at(image, c, row) != attribute)) {
            fault(file + ":row " + std::to_string(row),
                  "column " + std::to_string(c) + " must hold '" + std::string(1, text[i]) + "'" +
                      (attribute >= 0 ? " in attribute " + std::to_string(attribute) : ""));
            return;
        }
    }
}

// Checks the cells the program draws into on the pictures named here, at places taken from
// positions::. A picture of any other name gets no check.
void check_marks(std::string_view name, const Bytes& image, const std::string& file) {
    if (name == "intro") {
        namespace intro = positions::intro;
        // The progress bar's columns must be blank on black.
        expect_blank(image, file, intro::progress_row, intro::progress_first_column, intro::progress_last_column);
    } else if (name == "menu") {
        namespace menu = positions::menu;
        // The track needs '[' and ']' at its ends and blank cells from track_first to track_last.
        expect_text(image, file, menu::track_row, menu::track_open, "[");
        expect_text(image, file, menu::track_row, menu::track_close, "]");
        expect_blank(image, file, menu::track_row, menu::track_first, menu::track_last);
    } else if (name == "list") {
        namespace list = positions::list;
        // Every row of the box needs non-blank cells in both side columns and blank on black
        // between them.
        for (int row = list::first_row; row <= list::last_row; ++row) {
            if (blank_at(image, list::box_left, row) || blank_at(image, list::box_right, row)) {
                fault(file + ":row " + std::to_string(row), "the box needs its sides in columns " +
                                                                std::to_string(list::box_left) + " and " +
                                                                std::to_string(list::box_right));
            }
            expect_blank(image, file, row, list::box_left + 1, list::box_right - 1);
        }
        // The description field has the same bracket-and-blank shape as the menu track.
        expect_text(image, file, list::description_row, list::description_open, "[");
        expect_text(image, file, list::description_row, list::description_close, "]");
        expect_blank(image, file, list::description_row, list::description_open + 1, list::description_close - 1);
    } else if (name == "closing") {
        // Rows 1-3 and 21-25 of the closing picture must be wholly blank on black.
        for (int row = 1; row <= 3; ++row) expect_blank(image, file, row, 1, 80);
        for (int row = 21; row <= 25; ++row) expect_blank(image, file, row, 1, 80);
    } else if (name == "viewer") {
        namespace viewer = positions::viewer;
        // Author and title each need field_dots dots from field_dots_column, then ']' right after
        // them.
        for (const positions::At field : {viewer::author, viewer::title}) {
            expect_text(image, file, field.row, viewer::field_dots_column, std::string(viewer::field_dots, '.'));
            expect_text(image, file, field.row, viewer::field_dots_column + viewer::field_dots, "]");
        }
        expect_text(image, file, viewer::percent_sign.row, viewer::percent_sign.column, "%");
        // The cells from the percentage's column up to just before '%' must be blank.
        expect_blank(image, file, viewer::percentage.row, viewer::percentage.column, viewer::percent_sign.column - 1);
        const positions::At numbers = viewer::line_numbers_open;
        // line_numbers_frame is laid from line_numbers_open: a space in it asks for a blank cell,
        // any other character for that exact glyph.
        for (std::size_t i = 0; i < viewer::line_numbers_frame.size(); ++i) {
            const int column = numbers.column + static_cast<int>(i);
            if (viewer::line_numbers_frame[i] == ' ') {
                expect_blank(image, file, numbers.row, column, column);
            } else {
                expect_text(image, file, numbers.row, column, viewer::line_numbers_frame.substr(i, 1));
            }
        }
        // These two marks are checked in their colours as well.
        expect_text(image, file, viewer::colon_mark.row, viewer::colon_mark.column, viewer::colon_text,
                    viewer::colon_colour);
        expect_text(image, file, viewer::corner_mark.row, viewer::corner_mark.column, viewer::corner_text,
                    viewer::corner_colour);
        // Every row below the window's row through row 24 must be blank; row 25 is not checked
        // here.
        for (int row = viewer::window_row + 1; row <= 24; ++row) expect_blank(image, file, row, 1, 80);
    }
}

// Reads pictures/NAME.txt. Empty and '#' lines are skipped, each '@' line must equal the header
// exactly, and each '|' line is one row with blanks as fill. The result is 4000 bytes in every
// case, so the picture order holds even when faults are found.
Bytes compile_picture(const std::string& dir, const Picture& picture) {
    const std::string name(picture.name);
    const std::string file = dir + "/pictures/" + name + ".txt";
    const std::vector<std::string> lines = split_lines(read_file(file));
    Bytes image;
    bool header = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string where = file + ":" + std::to_string(i + 1);
        const std::string& line = lines[i];
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '@') {
            // A picture named menu with block_rows 25 needs "@picture menu_screen 25"; every '@'
            // line is checked against it, and any one of them counts as the header.
            const std::string expected =
                "@picture " + name + "_screen " + std::to_string(picture.block_rows);
            if (line != expected) fault(where, "expected \"" + expected + "\"");
            header = true;
        } else if (line[0] == '|') {
            // A 26th row is a fault and stops reading the file.
            if (image.size() >= 25 * 160) {
                fault(where, "a picture has exactly 25 rows");
                break;
            }
            const Bytes row = compile_row(std::string_view(line).substr(1), ' ', where);
            image.insert(image.end(), row.begin(), row.end());
        } else {
            fault(where, "a line starts with |, # or @");
        }
    }
    if (!header) fault(file, "missing \"@picture " + name + "_screen ROWS\"");
    if (image.size() != 25 * 160) {
        fault(file, "has " + std::to_string(image.size() / 160) + " rows; a picture has exactly 25");
        // Zero padding only keeps the size, and the fault already keeps main from writing; marks
        // are checked only on a full image.
        image.resize(25 * 160, 0);
    } else {
        check_marks(picture.name, image, file);
    }
    return image;
}

// ---- article units -------------------------------------------------------------------------

// The viewer writes its frame marks, ':' in column 4 and "|____|" in columns 73-78, over the
// window's first row after every copy. A gallery piece opens with its first row there, so that
// row must leave those cells blank on black, or the marks punch holes in the picture.
constexpr std::string_view gallery_key = "asc11";

// Copies the 160 bytes of the entry's first stored row and tests them as row 1 of that slice.
// row_where holds one entry per stored row, so the guard keeps the slice inside unit_bytes.
void check_gallery_first_row(const content::ArticleTableRow& row, const Bytes& unit_bytes,
                             const std::vector<std::string>& row_where) {
    if (row.key != gallery_key || row.first_line >= row_where.size()) return;
    const auto first = unit_bytes.begin() + static_cast<std::ptrdiff_t>(row.first_line * 160U);
    const Bytes cells(first, first + 160);
    for (int column = 1; column <= row_cells; ++column) {
        // keeps_mark names the columns the viewer writes over; each such cell must be blank on
        // black, and only the first one found is told.
        if (positions::viewer::keeps_mark(column) && !blank_at(cells, column, 1)) {
            fault(row_where[row.first_line], std::string(row.key) + " " + std::to_string(row.entry) +
                                                 ": column " + std::to_string(column) +
                                                 " of the first row lies under the viewer's marks; "
                                                 "leave it blank on black");
            return;
        }
    }
}

// Any article row can come to rest as the window's first row, where the same marks cover its
// cells: art may run under them, but a letter or digit there would lose a piece of a word.
bool is_letter_or_digit(std::uint8_t c) {
    const bool ascii = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool accented = (c >= 0x80 && c <= 0x9A) || (c >= 0xA0 && c <= 0xA5);  // Ç to Ü, á to Ñ
    return ascii || accented;
}

// Tests row 1 of one compiled row. Art glyphs may sit under the marks, only letters and digits are
// faults, and at most one fault is told per row.
void check_words_clear_of_marks(const Bytes& cells, const std::string& where) {
    for (int column = 1; column <= row_cells; ++column) {
        const std::uint8_t c = char_at(cells, column, 1);
        if (positions::viewer::keeps_mark(column) && is_letter_or_digit(c)) {
            fault(where, "column " + std::to_string(column) + " holds '" +
                             std::string(utf8::encode(cp437::unicode[c]).view()) +
                             "', under the viewer's marks; keep words clear of columns 4 and 73-78");
            return;
        }
    }
}

// The unit's entries come from the article table, sorted by first_line, the order they must take
// in the file. Each '@entry' line must be the next of them and start at its first_line, and each
// '|' line adds one row with 0 as fill. The result always has unit_lines rows for this unit.
Bytes compile_unit(const std::string& dir, int unit) {
    const std::string file = dir + "/articles/unit" + std::to_string(unit) + ".txt";
    const std::vector<std::string> lines = split_lines(read_file(file));
    std::vector<const content::ArticleTableRow*> expected;
    for (const auto& row : content::article_table) {
        if (row.unit == unit) expected.push_back(&row);
    }
    std::sort(expected.begin(), expected.end(),
              [](const auto* a, const auto* b) { return a->first_line < b->first_line; });
    Bytes bytes;
    std::vector<std::string> row_where;  // the source line of every stored row
    // entry is also the index of the next expected entry, and expected[entry - 1] is the one whose
    // rows are being counted.
    std::size_t entry = 0;  // entries seen so far
    int rows_in_entry = 0;
    // Called at each '@entry' and at the file's end, it compares the rows counted with the entry's
    // run; before the first entry it does nothing.
    auto close_entry = [&](const std::string& where) {
        if (entry == 0) return;
        const auto* row = expected[entry - 1];
        if (rows_in_entry != row->run) {
            fault(where, "entry " + std::string(row->key) + " " + std::to_string(row->entry) + " has " +
                             std::to_string(rows_in_entry) + " rows; its run is " + std::to_string(row->run));
        }
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string where = file + ":" + std::to_string(i + 1);
        const std::string& line = lines[i];
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("@entry ", 0) == 0) {
            close_entry(where);
            // A surplus entry stops reading, since no table row is left to match it.
            if (entry >= expected.size()) {
                fault(where, "unit " + std::to_string(unit) + " has only " + std::to_string(expected.size()) + " entries");
                break;
            }
            const auto* row = expected[entry];
            const std::string want = "@entry " + std::string(row->key) + " " + std::to_string(row->entry);
            if (line != want) fault(where, "expected \"" + want + "\" here (the unit's stored order)");
            // Rows count across the whole unit: after entries with runs 3 and 5, the third must
            // have first_line 8.
            if (bytes.size() / 160 != row->first_line) {
                fault(where, "entry starts on line " + std::to_string(bytes.size() / 160) + ", not " +
                                 std::to_string(row->first_line));
            }
            ++entry;
            rows_in_entry = 0;
        } else if (line[0] == '|') {
            // The row is still stored, so it also shifts every later entry's start.
            if (entry == 0) fault(where, "a row before the first @entry");
            const Bytes row = compile_row(std::string_view(line).substr(1), 0, where);
            check_words_clear_of_marks(row, where);
            bytes.insert(bytes.end(), row.begin(), row.end());
            row_where.push_back(where);
            ++rows_in_entry;
        } else {
            fault(where, "a line starts with |, # or @");
        }
    }
    close_entry(file + ":end");
    if (entry != expected.size()) {
        fault(file, "has " + std::to_string(entry) + " entries; unit " + std::to_string(unit) + " holds " +
                        std::to_string(expected.size()));
    }
    // Only with the exact row count can each first_line be used as an offset into bytes.
    if (bytes.size() == content::unit_lines[static_cast<std::size_t>(unit - 1)] * 160U) {
        for (const auto* row : expected) check_gallery_first_row(*row, bytes, row_where);
    }
    const std::size_t want_bytes = content::unit_lines[static_cast<std::size_t>(unit - 1)] * 160U;
    if (bytes.size() != want_bytes) {
        fault(file, "has " + std::to_string(bytes.size() / 160) + " rows; the unit holds " +
                        std::to_string(want_bytes / 160));
        bytes.resize(want_bytes, 0);
    }
    return bytes;
}

// ---- catalog -------------------------------------------------------------------------------

constexpr std::string_view banner_title = "Zud4.Dat - the zud magazine #4";

// Turns each UTF-8 line of catalog.txt into code page 437 bytes ended CR LF, then checks the
// sections and entries against the article table. Faults do not stop the conversion; the bytes
// returned hold every line read.
Bytes compile_catalog(const std::string& dir) {
    const std::string file = dir + "/catalog.txt";
    const std::string text = read_file(file);
    // The last line is kept anyway, so its missing end is only told as a fault.
    if (!text.empty() && text.back() != '\n') fault(file, "the last line needs its line end");
    const std::vector<std::string> lines = split_lines(text);
    Bytes bytes;
    std::vector<std::string> converted;  // each line in code page 437
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string where = file + ":" + std::to_string(i + 1);
        std::string line;
        std::size_t at = 0;
        while (at < lines[i].size()) {
            const long cp = decode_utf8(lines[i], at);
            const int byte = cp < 0 ? -1 : cp437::byte_for(static_cast<char32_t>(cp));
            // A character outside code page 437, byte 0x1A or a carriage return is told and
            // dropped. Decoding goes on after it, so one line can give several faults.
            if (byte < 0 || byte == 0x1A || byte == '\r') {
                fault(where, "a character the catalog cannot carry");
                continue;
            }
            line += static_cast<char>(byte);
        }
        converted.push_back(line);
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.push_back('\r');
        bytes.push_back('\n');
    }
    // The shape the readers and the section table rely on.
    std::size_t at = 0;
    // Past the end it gives an empty line, so a short file fails the checks instead of reading out
    // of range.
    auto line_at = [&](std::size_t i) -> const std::string& {
        static const std::string none;
        return i < converted.size() ? converted[i] : none;
    };
    // Printable ASCII only, 0x20 to 0x7E.
    auto is_plain = [](const std::string& s) {
        for (const char c : s) {
            if (c < 0x20 || c > 0x7E) return false;
        }
        return true;
    };
    // The sections in the order the article table holds them, which is the catalog's order.
    std::vector<std::string_view> keys;
    // Each key once, where it first appears.
    for (const auto& row : content::article_table) {
        if (std::find(keys.begin(), keys.end(), row.key) == keys.end()) keys.push_back(row.key);
    }
    // Each section is its key line, then five lines per entry: marker, title, author, description
    // and line count. A section of two entries takes 1 + 2 * 5 = 11 lines.
    for (const std::string_view key : keys) {
        const std::string where = file + ":" + std::to_string(at + 1);
        if (line_at(at) != key) {
            fault(where, "expected the section key line \"" + std::string(key) + "\"");
            // After a wrong key line no later position can be matched, so checking stops; the
            // bytes are still returned.
            return bytes;
        }
        ++at;
        for (const auto& row : content::article_table) {
            if (row.key != key) continue;
            const std::string entry_where = file + ":" + std::to_string(at + 1);
            // A wrong marker is told, but the next four lines are still read as the entry.
            if (line_at(at) != catalog::entry_marker) fault(entry_where, "expected an entry marker line (§∟)");
            const std::string& title = line_at(at + 1);
            const std::string& author = line_at(at + 2);
            const std::string& description = line_at(at + 3);
            const std::string& count = line_at(at + 4);
            const std::string name = std::string(key) + " " + std::to_string(row.entry);
            if (title.size() < 4 || title.size() > 17 || !is_plain(title)) {
                fault(file + ":" + std::to_string(at + 2), name + ": a title has 4-17 plain characters");
            }
            // An author may not equal either end marker of the catalog format.
            if (author.size() < 3 || author.size() > 16 || !is_plain(author) || author == catalog::end_of_section || author == catalog::end_of_catalog) {
                fault(file + ":" + std::to_string(at + 3), name + ": an author has 3-16 plain characters");
            }
            if (description.size() < 12 || description.size() > 65 || !is_plain(description)) {
                fault(file + ":" + std::to_string(at + 4), name + ": a description has 12-65 plain characters");
            }
            // The line must be exactly the decimal count, so "07" or " 7" fails for 7.
            if (count != std::to_string(row.count)) {
                fault(file + ":" + std::to_string(at + 5),
                      name + ": the line count must be " + std::to_string(row.count) + ", as the article table says");
            }
            at += 5;
        }
    }
    // Lines left after the last entry are a fault, empty ones included.
    if (at != converted.size()) fault(file + ":" + std::to_string(at + 1), "nothing may follow the last entry");
    return bytes;
}

// ---- output --------------------------------------------------------------------------------

void write_bytes_literal(std::ostream& out, const std::uint8_t* bytes, std::size_t size) {
    // Decimal values with a line break before every 40th, each followed by a comma, which a braced
    // initializer allows.
    out << "{";
    for (std::size_t i = 0; i < size; ++i) {
        if (i % 40 == 0) out << "\n";
        out << static_cast<int>(bytes[i]) << ",";
    }
    out << "}";
}

// Emits NAME_block as ImageBlock<ROWS>: a 6-byte header, the 25 compiled rows, then the rows past
// 25 as blank cells in hidden_row_attribute. The header holds 80, rows and the byte count of all
// ROWS rows, each as a low then a high byte: rows 25 gives 80,0,25,0, then 4000 = 0x0FA0 as
// 160,15.
void write_block(std::ostream& out, const Picture& picture, const Bytes& image) {
    const int rows = picture.block_rows;
    const int cell_bytes = 80 * rows * 2;
    const std::array<std::uint8_t, 6> header = {80, 0, static_cast<std::uint8_t>(rows), 0,
                                                static_cast<std::uint8_t>(cell_bytes & 0xFF),
                                                static_cast<std::uint8_t>(cell_bytes >> 8)};
    out << "const ImageBlock<" << rows << "> " << picture.name << "_block = {";
    write_bytes_literal(out, header.data(), header.size());
    out << ",";
    write_bytes_literal(out, image.data(), image.size());
    out << ",";
    Bytes hidden;
    for (int i = 0; i < (rows - 25) * 80; ++i) {
        hidden.push_back(' ');
        hidden.push_back(hidden_row_attribute);
    }
    // With 25 rows or fewer no cell is hidden, and the third member is written as {}.
    if (hidden.empty()) {
        out << "{}";
    } else {
        write_bytes_literal(out, hidden.data(), hidden.size());
    }
    out << "};\n\n";
}

}  // namespace

// All pictures, units and the catalog are compiled before any output, so every fault is told in
// one run, and no file is written unless the count is zero.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: contentc CONTENT_DIR OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string out_dir = argv[2];

    std::vector<Bytes> images;
    for (const Picture& picture : pictures) images.push_back(compile_picture(dir, picture));
    std::vector<Bytes> units;
    for (int unit = 1; unit <= content::unit_count; ++unit) units.push_back(compile_unit(dir, unit));
    const Bytes catalog = compile_catalog(dir);
    if (faults != 0) {
        std::fprintf(stderr, "contentc: %d fault(s) in the magazine's sources\n", faults);
        return 1;
    }

    // The picture blocks, one array per unit, and unit(), which maps a unit number to its bytes
    // and row count.
    std::ofstream data(out_dir + "/content_data.cpp", std::ios::binary);
    data << "// Generated by tools/contentc from content/: edit the sources there, not this file.\n"
            "#include \"content/content.hpp\"\n\nnamespace content {\n\n";
    for (std::size_t i = 0; i < pictures.size(); ++i) write_block(data, pictures[i], images[i]);
    for (std::size_t i = 0; i < units.size(); ++i) {
        data << "static const std::array<std::uint8_t, " << units[i].size() << "> unit" << i + 1 << "_bytes = ";
        write_bytes_literal(data, units[i].data(), units[i].size());
        data << ";\n\n";
    }
    data << "ArticleUnit unit(int number) {\n    switch (number) {\n";
    for (std::size_t i = 0; i < units.size(); ++i) {
        // The row count is the unit's size over 160 bytes a row.
        data << "        case " << i + 1 << ": return {unit" << i + 1 << "_bytes.data(), " << units[i].size() / 160
             << "};\n";
    }
    // Any number outside 1 to unit_count gets a null pointer and 0 rows.
    data << "        default: return {nullptr, 0};\n    }\n}\n\n}  // namespace content\n";

    // The tail: 14 zero bytes, the banner line, the catalog text.
    Bytes tail(14, 0);
    // 21 spaces, ".,(", the title, "),." and CR LF; its last three bytes, '.', CR and LF, begin
    // what tail_length counts.
    const std::string banner = std::string(21, ' ') + ".,(" + std::string(banner_title) + "),.\r\n";
    tail.insert(tail.end(), banner.begin(), banner.end());
    tail.insert(tail.end(), catalog.begin(), catalog.end());
    std::ofstream tail_file(out_dir + "/tail.bin", std::ios::binary);
    tail_file.write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size()));

    // tail_length is the catalog's size plus those three banner bytes, so a 1000-byte catalog
    // gives 1003.
    std::ofstream constants(out_dir + "/catalog_tail.hpp", std::ios::binary);
    constants << "#pragma once\n// Generated by tools/contentc from content/catalog.txt.\n#include <cstdint>\n\n"
                 "namespace catalog {\n\n"
                 "// The executable's last bytes that the extraction copies: the banner's closing \".\" with\n"
                 "// its line end, then the catalog text.\n"
                 "inline constexpr std::int32_t tail_length = "
              << catalog.size() + 3 << ";\ninline constexpr std::int32_t catalog_text_bytes = " << catalog.size()
              << ";\n\n}  // namespace catalog\n";
    return 0;
}
