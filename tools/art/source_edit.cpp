/*
 * Splices new "|" rows into the magazine's source text. The text is split into lines with
 * split_lines, and kept lines are joined again each ending in LF. A picture keeps what precedes
 * its first row. An entry keeps everything up to its header and everything after its last row.
 * When nothing is found to replace, the result is none.
 */
#include "tools/art/source_edit.hpp"

#include <vector>

#include "tools/content_compiler/content_text.hpp"

namespace art {
namespace {

using content_compiler::split_lines;

constexpr const char* imported_mark = "# imported from ";

bool is_row(const std::string& line) { return !line.empty() && line[0] == '|'; }

std::string joined(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) text += lines[i] + "\n";
    return text;
}

}  // namespace

std::optional<std::string> replace_picture_rows(const std::string& picture_text, const std::string& comment,
                                                const std::string& rows) {
    const std::vector<std::string> lines = split_lines(picture_text);
    std::size_t first_row = 0;
    while (first_row < lines.size() && !is_row(lines[first_row])) ++first_row;
    // A text with no "|" line has nothing to replace.
    if (first_row == lines.size()) return std::nullopt;
    std::string kept;
    for (std::size_t i = 0; i < first_row; ++i) {
        // A prefix test: only lines that begin with the mark are dropped.
        if (lines[i].rfind(imported_mark, 0) != 0) kept += lines[i] + "\n";  // an earlier import's credit goes
    }
    // Everything from the first row to the end of the text gives way to the comment and the new
    // rows.
    return kept + "# " + comment + "\n" + rows;
}

std::optional<std::string> replace_entry_rows(const std::string& unit_text, const std::string& key, int entry,
                                              const std::string& comment, const std::string& rows) {
    const std::vector<std::string> lines = split_lines(unit_text);
    const std::string header = content_compiler::entry_line(key, entry);
    std::size_t at = 0;
    while (at < lines.size() && lines[at] != header) ++at;
    if (at == lines.size()) return std::nullopt;
    // If the entry has no rows, nothing is dropped and the new rows go right after the header.
    std::size_t end = at + 1;  // one past the entry's last row
    // The search stops at the next entry line. Non-row lines between the header and the last row,
    // such as an earlier comment, are replaced along with the rows.
    for (std::size_t i = at + 1; i < lines.size() && !content_compiler::is_entry_line(lines[i]); ++i) {
        if (is_row(lines[i])) end = i + 1;
    }
    return joined(lines, 0, at + 1) + "# " + comment + "\n" + rows + joined(lines, end, lines.size());
}

}  // namespace art
