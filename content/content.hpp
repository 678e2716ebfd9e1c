#pragma once
// The stored pictures and article lines: constant data compiled in from the sources in this
// folder, and the lookup from a catalog entry to where its article begins.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/screen.hpp"
#include "content/picture_table.hpp"

namespace content {

inline constexpr std::size_t line_bytes = 160;  // one ArticleLine: 80 cells

// A picture as stored: a 6-byte header (width, height, cell bytes; little-endian), then its rows.
// Only the first 25 rows are ever shown.
template <int Rows>
struct ImageBlock {
    std::array<std::uint8_t, 6> header;
    screen::ScreenImage shown;
    std::array<std::uint8_t, static_cast<std::size_t>(Rows - 25) * line_bytes> hidden;
};

extern const ImageBlock<block_rows_of<picture_index("intro")>> intro_block;
extern const ImageBlock<block_rows_of<picture_index("menu")>> menu_block;
extern const ImageBlock<block_rows_of<picture_index("list")>> list_block;
extern const ImageBlock<block_rows_of<picture_index("help")>> help_block;
extern const ImageBlock<block_rows_of<picture_index("closing")>> closing_block;
extern const ImageBlock<block_rows_of<picture_index("viewer")>> viewer_block;

inline const screen::ScreenImage& intro_screen() { return intro_block.shown; }
inline const screen::ScreenImage& menu_screen() { return menu_block.shown; }
inline const screen::ScreenImage& list_screen() { return list_block.shown; }
inline const screen::ScreenImage& help_screen() { return help_block.shown; }
inline const screen::ScreenImage& closing_screen() { return closing_block.shown; }
inline const screen::ScreenImage& viewer_screen() { return viewer_block.shown; }

// The shown screen of the picture in row `index` of picture_table, for the tools that go through
// every picture; none past the table's end.
inline const screen::ScreenImage* picture_screen(std::size_t index) {
    switch (index) {
        case picture_index("intro"): return &intro_screen();
        case picture_index("menu"): return &menu_screen();
        case picture_index("list"): return &list_screen();
        case picture_index("help"): return &help_screen();
        case picture_index("closing"): return &closing_screen();
        case picture_index("viewer"): return &viewer_screen();
        default: return nullptr;
    }
}

// A run of consecutive 160-byte lines, with no header and no separators.
struct ArticleUnit {
    const std::uint8_t* bytes;
    std::uint16_t lines;
};

// Unit 1-8.
ArticleUnit unit(int number);

// Where an article begins: unit 1-8 and its first line (0-based) within the unit.
struct ArticleRef {
    std::uint8_t unit = 0;
    std::uint16_t first_line = 0;
    friend bool operator==(const ArticleRef&, const ArticleRef&) = default;
};

// Exact key matching; no row for the pair gives none.
std::optional<ArticleRef> find_article(std::string_view key, std::uint16_t entry);

}  // namespace content
