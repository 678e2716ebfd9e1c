/*
 * Converts catalog.txt from UTF-8 into code page 437 bytes, ending every line in CR LF, and then
 * checks the converted lines against the article table. Each section's key line must come in table
 * order, followed by five field lines per entry whose lengths and characters are bounded. Faults
 * are recorded and conversion goes on, so one run reports them all, and the bytes are returned
 * even when faults were found.
 */
#include <string>
#include <vector>

#include "base/cp437.hpp"
#include "catalog/catalog.hpp"
#include "tools/content_compiler/catalog_lines.hpp"
#include "tools/content_compiler/content_compiler.hpp"

namespace content_compiler {
namespace {

bool is_plain(const std::string& s) {
    for (const char c : s) {
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

// The fields of one entry as the readers and the section table rely on them.
void check_entry(const CatalogEntry& entry, const std::string& file, Diagnostics& diagnostics) {
    const content::ArticleTableRow& row = *entry.row;
    auto where = [&](std::size_t offset) { return file + ":" + std::to_string(entry.marker_line + offset + 1); };
    if (entry.marker != catalog::entry_marker) fault(diagnostics, where(0), "expected an entry marker line (§∟)");
    const std::string name = std::string(row.key) + " " + std::to_string(row.entry);
    const std::string& title = entry.title;
    const std::string& author = entry.author;
    const std::string& description = entry.description;
    if (title.size() < 4 || title.size() > 17 || !is_plain(title)) {
        fault(diagnostics, where(1), name + ": a title has 4-17 plain characters");
    }
    // An author spelled exactly like either end marker is refused too, whatever its length.
    if (author.size() < 3 || author.size() > 16 || !is_plain(author) || author == catalog::end_of_section ||
        author == catalog::end_of_catalog) {
        fault(diagnostics, where(2), name + ": an author has 3-16 plain characters");
    }
    if (description.size() < 12 || description.size() > 65 || !is_plain(description)) {
        fault(diagnostics, where(3), name + ": a description has 12-65 plain characters");
    }
    // The count is compared as text, so "07" or " 7" fails even when row.count is 7.
    if (entry.count != std::to_string(row.count)) {
        fault(diagnostics, where(4),
              name + ": the line count must be " + std::to_string(row.count) + ", as the article table says");
    }
}

}  // namespace

Bytes compile_catalog(const Sources& sources, Diagnostics& diagnostics) {
    const std::string file = source_name(sources, "catalog.txt");
    const std::string text = read_source(sources, "catalog.txt", diagnostics);
    // Only a non-empty text is checked here. An empty catalog passes this test and is caught
    // later, at its first missing key line.
    if (!text.empty() && text.back() != '\n') fault(diagnostics, file, "the last line needs its line end");
    const std::vector<std::string> lines = split_lines(text);
    Bytes bytes;
    std::vector<std::string> converted;  // each line in code page 437
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string where = file + ":" + std::to_string(i + 1);
        std::string line;
        std::size_t at = 0;
        while (at < lines[i].size()) {
            const long cp = decode_utf8(lines[i], at);
            // Both an undecodable sequence (cp < 0) and a code point with no code page 437 byte
            // give -1. CR is also refused, since each line gets CR LF appended below, and 1Ah is
            // refused as well.
            const int byte = cp < 0 ? -1 : cp437::byte_for(static_cast<char32_t>(cp));
            if (byte < 0 || byte == 0x1A || byte == '\r') {
                fault(diagnostics, where, "a character the catalog cannot carry");
                // The character is left out and the rest of the line is still converted, so each
                // bad character raises its own fault.
                continue;
            }
            line += static_cast<char>(byte);
        }
        converted.push_back(line);
        bytes.insert(bytes.end(), line.begin(), line.end());
        // Every line, the last one included, ends in CR LF in the compiled bytes, whatever line
        // ends the source used.
        bytes.push_back('\r');
        bytes.push_back('\n');
    }
    // The shape is checked on the converted lines, so the length limits in check_entry count code
    // page bytes, not UTF-8 bytes.
    const CatalogLines read = read_catalog_lines(converted);
    for (const CatalogEntry& entry : read.entries) check_entry(entry, file, diagnostics);
    if (!read.missing_key.empty()) {
        fault(diagnostics, file + ":" + std::to_string(read.end + 1),
              "expected the section key line \"" + std::string(read.missing_key) + "\"");
    } else if (read.end != converted.size()) {
        fault(diagnostics, file + ":" + std::to_string(read.end + 1), "nothing may follow the last entry");
    }
    return bytes;
}

}  // namespace content_compiler
