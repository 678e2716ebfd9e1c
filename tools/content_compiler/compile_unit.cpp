/*
 * Compiles articles/unitN.txt into the unit's rows of 160 bytes, checking them against the article
 * table rows for that unit. Entries must appear in first_line order, each opened by its own entry
 * line, starting at its first_line row and holding exactly `run` rows. Every row is checked for
 * letters or digits under the viewer's mark columns. When the unit's length is exact, each gallery
 * entry's first row is also checked to leave those columns blank. The result is always resized
 * with zeros to the unit's line count from unit_lines.
 */
#include "tools/content_compiler/content_compiler.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp437.hpp"
#include "base/utf8.hpp"
#include "content/article_table.hpp"
#include "content/positions.hpp"
#include "tools/content_compiler/cells.hpp"

namespace content_compiler {
namespace {

// The viewer writes its frame marks, ':' in column 4 and "|____|" in columns 73-78, over the
// window's first row after every copy. A gallery piece opens with its first row there, so that
// row must leave those cells blank on black, or the marks punch holes in the picture.
constexpr std::string_view gallery_key = "asc11";

void check_gallery_first_row(const content::ArticleTableRow& row, const Bytes& unit_bytes,
                             const std::vector<std::string>& row_where, Diagnostics& diagnostics) {
    // Other sections are skipped, as is an entry whose first_line lies beyond the rows stored. The
    // caller runs this only once the unit holds exactly its table length, so the 160-byte copy
    // stays inside unit_bytes.
    if (row.key != gallery_key || row.first_line >= row_where.size()) return;
    const auto first = unit_bytes.begin() + static_cast<std::ptrdiff_t>(row.first_line * 160U);
    // The entry's first row is copied on its own so that blank_at can address it as row 1.
    const Bytes cells(first, first + 160);
    for (int column = 1; column <= row_cells; ++column) {
        if (positions::viewer::keeps_mark(column) && !blank_at(cells, column, 1)) {
            fault(diagnostics, row_where[row.first_line],
                  std::string(row.key) + " " + std::to_string(row.entry) + ": column " + std::to_string(column) +
                      " of the first row lies under the viewer's marks; "
                      "leave it blank on black");
            return;
        }
    }
}

// Any article row can come to rest as the window's first row, where the same marks cover its
// cells: art may run under them, but a letter or digit there would lose a piece of a word.
bool is_letter_or_digit(std::uint8_t c) {
    // Only these ranges count, so punctuation and the block and line glyphs may lie under the
    // marks.
    const bool ascii = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool accented = (c >= 0x80 && c <= 0x9A) || (c >= 0xA0 && c <= 0xA5);  // Ç to Ü, á to Ñ
    return ascii || accented;
}

void check_words_clear_of_marks(const Bytes& cells, const std::string& where, Diagnostics& diagnostics) {
    for (int column = 1; column <= row_cells; ++column) {
        const std::uint8_t c = char_at(cells, column, 1);
        // Only the first offending column of a row is reported.
        if (positions::viewer::keeps_mark(column) && is_letter_or_digit(c)) {
            fault(diagnostics, where,
                  "column " + std::to_string(column) + " holds '" +
                      std::string(utf8::encode(cp437::unicode[c]).view()) +
                      "', under the viewer's marks; keep words clear of columns 4 and 73-78");
            return;
        }
    }
}

}  // namespace

Bytes compile_unit(const Sources& sources, int unit, Diagnostics& diagnostics) {
    const std::string relative = "articles/unit" + std::to_string(unit) + ".txt";
    const std::string file = source_name(sources, relative);
    const std::vector<std::string> lines = split_lines(read_source(sources, relative, diagnostics));
    std::vector<const content::ArticleTableRow*> expected;
    for (const auto& row : content::article_table) {
        if (row.unit == unit) expected.push_back(&row);
    }
    // Sorting by first_line gives the order in which the entries are stored, which the source must
    // follow.
    std::sort(expected.begin(), expected.end(),
              [](const auto* a, const auto* b) { return a->first_line < b->first_line; });
    Bytes bytes;
    std::vector<std::string> row_where;  // the source line of every stored row
    std::size_t entry = 0;               // entries seen so far
    int rows_in_entry = 0;
    // When an entry is finished, this compares its row count with its run. Before the first entry
    // line, entry is 0 and there is nothing to close.
    auto close_entry = [&](const std::string& where) {
        if (entry == 0) return;
        const auto* row = expected[entry - 1];
        if (rows_in_entry != row->run) {
            fault(diagnostics, where,
                  "entry " + std::string(row->key) + " " + std::to_string(row->entry) + " has " +
                      std::to_string(rows_in_entry) + " rows; its run is " + std::to_string(row->run));
        }
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string where = file + ":" + std::to_string(i + 1);
        const std::string& line = lines[i];
        if (line.empty() || line[0] == '#') continue;
        if (is_entry_line(line)) {
            close_entry(where);
            // A surplus entry line stops reading. The rows after it are not compiled, and the
            // resize below fills in the rest.
            if (entry >= expected.size()) {
                fault(diagnostics, where,
                      "unit " + std::to_string(unit) + " has only " + std::to_string(expected.size()) + " entries");
                break;
            }
            const auto* row = expected[entry];
            const std::string want = entry_line(row->key, row->entry);
            if (line != want) fault(diagnostics, where, "expected \"" + want + "\" here (the unit's stored order)");
            // bytes.size() / 160 is the row this entry starts on. For example, after entries of 12
            // and 8 rows, the third must have a first_line of 20.
            if (bytes.size() / 160 != row->first_line) {
                fault(diagnostics, where,
                      "entry starts on line " + std::to_string(bytes.size() / 160) + ", not " +
                          std::to_string(row->first_line));
            }
            ++entry;
            rows_in_entry = 0;
        } else if (line[0] == '|') {
            // A row before the first entry is faulted but still stored, so later row positions
            // keep matching the source.
            if (entry == 0) fault(diagnostics, where, "a row before the first @entry");
            const Bytes row = read_row(std::string_view(line).substr(1), 0, where, diagnostics);
            // Every row is checked, not only first rows, because any article row can come to rest
            // as the window's first row.
            check_words_clear_of_marks(row, where, diagnostics);
            bytes.insert(bytes.end(), row.begin(), row.end());
            row_where.push_back(where);
            ++rows_in_entry;
        } else {
            fault(diagnostics, where, "a line starts with |, # or @");
        }
    }
    // This closes the last entry, using "end" as the place named in a fault.
    close_entry(file + ":end");
    if (entry != expected.size()) {
        fault(diagnostics, file,
              "has " + std::to_string(entry) + " entries; unit " + std::to_string(unit) + " holds " +
                  std::to_string(expected.size()));
    }
    // The gallery check needs the exact unit length, since first_line positions mean nothing in a
    // unit that is short or long.
    if (bytes.size() == content::unit_lines[static_cast<std::size_t>(unit - 1)] * 160U) {
        for (const auto* row : expected) check_gallery_first_row(*row, bytes, row_where, diagnostics);
    }
    const std::size_t want_bytes = content::unit_lines[static_cast<std::size_t>(unit - 1)] * 160U;
    if (bytes.size() != want_bytes) {
        fault(
            diagnostics, file,
            "has " + std::to_string(bytes.size() / 160) + " rows; the unit holds " + std::to_string(want_bytes / 160));
        // Padding with zeros, or cutting the extra rows, keeps the returned unit at its table
        // size.
        bytes.resize(want_bytes, 0);
    }
    return bytes;
}

}  // namespace content_compiler
