#include "tools/art/magazine.hpp"

#include <array>
#include <cstdio>
#include <string_view>

#include "catalog/catalog.hpp"
#include "content/article_table.hpp"
#include "content/content.hpp"
#include "content/sections.hpp"

namespace art {
namespace {

struct EntryCredits {
    std::string key;
    int entry;
    std::string title;
    std::string author;
};

// The catalog's lines after the banner: a section key line, then five lines an entry (marker,
// title, author, description, line count).
std::vector<EntryCredits> catalog_credits(const std::vector<std::uint8_t>& tail) {
    std::vector<std::string> lines;
    std::string line;
    for (const std::uint8_t byte : tail) {
        if (byte == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(byte);
        }
    }
    std::vector<EntryCredits> credits;
    std::string key;
    int entry = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (const content::Section& section : content::sections) {
            if (lines[i] == section.key) {
                key = section.key;
                entry = 0;
            }
        }
        if (lines[i] == catalog::entry_marker && i + 2 < lines.size()) {
            credits.push_back({key, ++entry, lines[i + 1], lines[i + 2]});
            i += 4;
        }
    }
    return credits;
}

Canvas canvas_of(const std::uint8_t* cells, int rows) {
    return Canvas{rows, std::vector<std::uint8_t>(cells, cells + static_cast<std::size_t>(rows) * row_bytes)};
}

}  // namespace

std::vector<Piece> magazine_pieces(const std::vector<std::uint8_t>& tail) {
    const std::vector<EntryCredits> catalog = catalog_credits(tail);
    const std::string editor = catalog.empty() ? std::string() : catalog.front().author;
    const std::array<std::pair<const char*, const screen::ScreenImage*>, 6> pictures = {{
        {"intro", &content::intro_screen()}, {"menu", &content::menu_screen()},
        {"list", &content::list_screen()},   {"help", &content::help_screen()},
        {"closing", &content::closing_screen()}, {"viewer", &content::viewer_screen()},
    }};
    std::vector<Piece> pieces;
    for (const auto& [name, screen] : pictures) {
        Piece piece;
        piece.name = name;
        piece.frame = Frame{25, ' '};
        piece.canvas = canvas_of(screen->data(), 25);
        piece.credits = Credits{std::string("zud 4: the ") + name + " screen", editor, group_name, issue_date};
        pieces.push_back(piece);
    }
    for (const content::ArticleTableRow& row : content::article_table) {
        Piece piece;
        char stem[32];
        std::snprintf(stem, sizeof stem, "%s_%02d", std::string(row.key).c_str(), row.entry);
        piece.name = stem;
        piece.key = row.key;
        piece.entry = row.entry;
        piece.frame = Frame{row.run, 0};
        const content::ArticleUnit unit = content::unit(row.unit);
        piece.canvas = canvas_of(unit.bytes + static_cast<std::size_t>(row.first_line) * row_bytes, row.run);
        piece.credits = Credits{"", "", group_name, issue_date};
        for (const EntryCredits& entry : catalog) {
            if (entry.key == row.key && entry.entry == row.entry) {
                piece.credits.title = entry.title;
                piece.credits.author = entry.author;
            }
        }
        pieces.push_back(piece);
    }
    return pieces;
}

}  // namespace art
