/*
 * Builds the list of the magazine's pieces from the compiled tables: each picture screen as 25
 * rows framed with blanks, and each article entry as its stored run of rows framed with zero.
 * Titles and authors come from the catalog, which is decoded from the tail's text lines.
 */
#include "tools/art/magazine.hpp"

#include <cstdio>

#include "content/article_table.hpp"
#include "content/content.hpp"
#include "content/picture_table.hpp"
#include "tools/content_compiler/catalog_lines.hpp"

namespace art {
namespace {

// The catalog's lines after the banner, in code page 437: the tail is 14 zero bytes and the
// banner line, then the catalog text, each line ended CR LF.
std::vector<std::string> catalog_lines(const std::vector<std::uint8_t>& tail) {
    std::vector<std::string> lines;
    std::string line;
    // Lines break at LF, and a CR before the LF is dropped. Bytes after the last LF form no line.
    for (const std::uint8_t byte : tail) {
        if (byte == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(byte);
        }
    }
    // The zero bytes carry no LF, so they belong to the banner's line and go with it.
    if (!lines.empty()) lines.erase(lines.begin());  // the banner's line
    return lines;
}

// Copies rows * 160 bytes starting at `cells`, so the caller must point at that many.
Canvas canvas_of(const std::uint8_t* cells, int rows) {
    return Canvas{rows, std::vector<std::uint8_t>(cells, cells + static_cast<std::size_t>(rows) * row_bytes)};
}

}  // namespace

std::vector<Piece> magazine_pieces(const std::vector<std::uint8_t>& tail) {
    const std::vector<content_compiler::CatalogEntry> catalog =
        content_compiler::read_catalog_lines(catalog_lines(tail)).entries;
    // With no catalog entries, pictures get an empty author.
    const std::string editor = catalog.empty() ? std::string() : catalog.front().author;
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < content::picture_table.size(); ++i) {
        const std::string name(content::picture_table[i].name);
        Piece piece;
        piece.name = name;
        piece.frame = Frame{25, ' '};
        piece.canvas = canvas_of(content::picture_screen(i)->data(), 25);
        piece.credits = Credits{"zud 4: the " + name + " screen", editor, group_name, issue_date};
        pieces.push_back(piece);
    }
    for (const content::ArticleTableRow& row : content::article_table) {
        Piece piece;
        char stem[32];
        // For example, key "asc11" with entry 4 gives "asc11_04". snprintf cuts a stem longer than
        // 31 characters.
        std::snprintf(stem, sizeof stem, "%s_%02d", std::string(row.key).c_str(), row.entry);
        piece.name = stem;
        piece.key = row.key;
        piece.entry = row.entry;
        piece.frame = Frame{row.run, 0};
        const content::ArticleUnit unit = content::unit(row.unit);
        // The entry starts first_line rows into its unit: a first_line of 3 starts at byte 480.
        piece.canvas = canvas_of(unit.bytes + static_cast<std::size_t>(row.first_line) * row_bytes, row.run);
        piece.credits = Credits{"", "", group_name, issue_date};
        // With no match, the title and author stay empty. If several entries match, the last one
        // wins.
        for (const content_compiler::CatalogEntry& entry : catalog) {
            if (entry.row->key == row.key && entry.row->entry == row.entry) {
                piece.credits.title = entry.title;
                piece.credits.author = entry.author;
            }
        }
        pieces.push_back(piece);
    }
    return pieces;
}

}  // namespace art
