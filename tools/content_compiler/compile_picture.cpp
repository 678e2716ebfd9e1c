/*
 * Compiles pictures/NAME.txt into a 25-row screen image of 160 bytes a row, each cell a glyph byte
 * then an attribute byte. It then checks that the cells the reader fills in at run time are left
 * as that picture needs them. Source lines are empty, '#' comments, one "@picture" header naming
 * the screen and its block rows, or '|' rows handed to read_row. With a wrong row count, the image
 * is padded with zeros to a full screen and the mark checks are skipped.
 */
#include "tools/content_compiler/content_compiler.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "content/picture_table.hpp"
#include "content/positions.hpp"
#include "tools/content_compiler/cells.hpp"

namespace content_compiler {
namespace {

// The cells the reader draws on or over must be there in each picture: the marks it fills in,
// the blanks it writes into.
void expect_blank(Diagnostics& diagnostics, const Bytes& image, const std::string& file, int row, int from, int to) {
    // It stops at the first non-blank cell, so a bad range gives one fault for the row rather than
    // one per column.
    for (int column = from; column <= to; ++column) {
        if (!blank_at(image, column, row)) {
            fault(diagnostics, file + ":row " + std::to_string(row),
                  "column " + std::to_string(column) + " must be blank on black");
            return;
        }
    }
}

// An attribute of -1 accepts any colour. Otherwise the glyph and the attribute must both match,
// and only the first mismatch is reported.
void expect_text(Diagnostics& diagnostics, const Bytes& image, const std::string& file, int row, int column,
                 std::string_view text, int attribute = -1) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int c = column + static_cast<int>(i);
        // The cast makes a text byte above 7Fh compare as the unsigned glyph that char_at returns.
        if (char_at(image, c, row) != static_cast<std::uint8_t>(text[i]) ||
            (attribute >= 0 && attribute_at(image, c, row) != attribute)) {
            fault(diagnostics, file + ":row " + std::to_string(row),
                  "column " + std::to_string(c) + " must hold '" + std::string(1, text[i]) + "'" +
                      (attribute >= 0 ? " in attribute " + std::to_string(attribute) : ""));
            return;
        }
    }
}

void check_marks(std::string_view name, const Bytes& image, const std::string& file, Diagnostics& diagnostics) {
    // Each named picture gets its own checks, and a picture whose name matches no branch gets
    // none.
    if (name == "intro") {
        // The title stands on its own rows; the rest stays blank, so nothing shows through around
        // the caption and the bar drawn on row 23, which blank nothing beyond their own text.
        namespace intro = positions::intro;
        // Every row outside title_first_row..title_last_row must be blank on black across all 80
        // columns.
        for (int row = 1; row <= 25; ++row) {
            if (row < intro::title_first_row || row > intro::title_last_row)
                expect_blank(diagnostics, image, file, row, 1, 80);
        }
    } else if (name == "menu") {
        namespace menu = positions::menu;
        expect_text(diagnostics, image, file, menu::track_row, menu::track_open, "[");
        expect_text(diagnostics, image, file, menu::track_row, menu::track_close, "]");
        expect_blank(diagnostics, image, file, menu::track_row, menu::track_first, menu::track_last);
    } else if (name == "list") {
        namespace list = positions::list;
        for (int row = list::first_row; row <= list::last_row; ++row) {
            // In each box row, both side columns must hold a non-blank glyph or a colour on black,
            // and the columns between them must be blank.
            if (blank_at(image, list::box_left, row) || blank_at(image, list::box_right, row)) {
                fault(diagnostics, file + ":row " + std::to_string(row),
                      "the box needs its sides in columns " + std::to_string(list::box_left) + " and " +
                          std::to_string(list::box_right));
            }
            expect_blank(diagnostics, image, file, row, list::box_left + 1, list::box_right - 1);
        }
        expect_text(diagnostics, image, file, list::description_row, list::description_open, "[");
        expect_text(diagnostics, image, file, list::description_row, list::description_close, "]");
        expect_blank(diagnostics, image, file, list::description_row, list::description_open + 1,
                     list::description_close - 1);
    } else if (name == "closing") {
        // The closing picture keeps rows 1-3 and 21-25 blank on black in full.
        for (int row = 1; row <= 3; ++row) expect_blank(diagnostics, image, file, row, 1, 80);
        for (int row = 21; row <= 25; ++row) expect_blank(diagnostics, image, file, row, 1, 80);
    } else if (name == "viewer") {
        namespace viewer = positions::viewer;
        // The author field and the title field each need field_dots dots from field_dots_column
        // on, followed straight after by a ']'.
        for (const positions::At field : {viewer::author, viewer::title}) {
            expect_text(diagnostics, image, file, field.row, viewer::field_dots_column,
                        std::string(viewer::field_dots, '.'));
            expect_text(diagnostics, image, file, field.row, viewer::field_dots_column + viewer::field_dots, "]");
        }
        expect_text(diagnostics, image, file, viewer::percent_sign.row, viewer::percent_sign.column, "%");
        // The cells from percentage.column up to one before the '%' must be blank. For example, a
        // field at column 10 with the sign at 13 needs columns 10-12 blank.
        expect_blank(diagnostics, image, file, viewer::percentage.row, viewer::percentage.column,
                     viewer::percent_sign.column - 1);
        const positions::At numbers = viewer::line_numbers_open;
        for (std::size_t i = 0; i < viewer::line_numbers_frame.size(); ++i) {
            const int column = numbers.column + static_cast<int>(i);
            // A space in the frame text means a cell that must be blank on black, so glyph 0 or
            // 255 on black passes there as well as a space.
            if (viewer::line_numbers_frame[i] == ' ') {
                expect_blank(diagnostics, image, file, numbers.row, column, column);
            } else {
                expect_text(diagnostics, image, file, numbers.row, column, viewer::line_numbers_frame.substr(i, 1));
            }
        }
        expect_text(diagnostics, image, file, viewer::colon_mark.row, viewer::colon_mark.column, viewer::colon_text,
                    viewer::colon_colour);
        expect_text(diagnostics, image, file, viewer::corner_mark.row, viewer::corner_mark.column, viewer::corner_text,
                    viewer::corner_colour);
        // Every row from just below the window's first row through row 24 must be blank on black.
        for (int row = viewer::window_row + 1; row <= 24; ++row) expect_blank(diagnostics, image, file, row, 1, 80);
    }
}

}  // namespace

Bytes compile_picture(const Sources& sources, std::size_t index, Diagnostics& diagnostics) {
    const content::PictureRow& picture = content::picture_table.at(index);
    const std::string name(picture.name);
    const std::string relative = "pictures/" + name + ".txt";
    const std::string file = source_name(sources, relative);
    const std::vector<std::string> lines = split_lines(read_source(sources, relative, diagnostics));
    Bytes image;
    bool header = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string where = file + ":" + std::to_string(i + 1);
        const std::string& line = lines[i];
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '@') {
            // The header must read exactly "@picture NAME_screen BLOCK_ROWS", with the name and
            // count taken from the picture table. A repeated header passes as long as it matches.
            const std::string expected = "@picture " + name + "_screen " + std::to_string(picture.block_rows);
            if (line != expected) fault(diagnostics, where, "expected \"" + expected + "\"");
            header = true;
        } else if (line[0] == '|') {
            // This is tested before a row is appended, so once 25 rows' worth of bytes are held
            // the next row is refused and reading stops.
            if (image.size() >= 25 * 160) {
                fault(diagnostics, where, "a picture has exactly 25 rows");
                break;
            }
            // Pictures pass ' ' to read_row, where article rows pass 0.
            const Bytes row = read_row(std::string_view(line).substr(1), ' ', where, diagnostics);
            image.insert(image.end(), row.begin(), row.end());
        } else {
            fault(diagnostics, where, "a line starts with |, # or @");
        }
    }
    if (!header) fault(diagnostics, file, "missing \"@picture " + name + "_screen ROWS\"");
    // Padding with zeros means callers always get a full 25-row screen. check_marks runs only on
    // an exact image, where its row and column positions line up.
    if (image.size() != 25 * 160) {
        fault(diagnostics, file, "has " + std::to_string(image.size() / 160) + " rows; a picture has exactly 25");
        image.resize(25 * 160, 0);
    } else {
        check_marks(picture.name, image, file, diagnostics);
    }
    return image;
}

}  // namespace content_compiler
