#pragma once
// Where every catalog entry's article begins in the stored units. The content compiler checks the
// article sources against this same table, so the two cannot drift apart.
#include <array>
#include <cstdint>
#include <string_view>

namespace content {

inline constexpr int unit_count = 8;
inline constexpr std::array<std::uint16_t, unit_count> unit_lines = {233, 301, 279, 202, 160, 273, 330, 233};

struct ArticleTableRow {
    std::string_view key;
    std::uint16_t entry;
    std::uint8_t unit;         // 1-8
    std::uint16_t first_line;  // 0-based within the unit
    std::uint16_t run;         // stored lines up to the next article's first line or the unit's end
    std::uint16_t count;       // the entry's line count in the shipped catalog
};

inline constexpr std::array<ArticleTableRow, 35> article_table = {{
    // A row of the table for each section.
    // clang-format off
    {"intro", 1, 2, 248, 18, 17},   {"intro", 2, 2, 266, 35, 35},
    {"arti", 1, 8, 0, 141, 141},    {"arti", 2, 8, 141, 92, 92},    {"arti", 3, 7, 0, 178, 178},
    {"arti", 4, 7, 178, 53, 53},    {"arti", 5, 7, 231, 22, 22},    {"arti", 6, 7, 253, 77, 77},
    {"arti", 7, 6, 0, 124, 124},    {"arti", 8, 6, 124, 71, 71},    {"arti", 9, 6, 195, 78, 78},
    {"arti", 10, 5, 0, 160, 160},
    {"inter", 1, 4, 0, 202, 202},   {"inter", 2, 3, 0, 206, 206},   {"inter", 3, 3, 206, 73, 73},
    {"asc11", 1, 2, 0, 21, 21},     {"asc11", 2, 2, 21, 22, 22},    {"asc11", 3, 2, 43, 23, 23},
    {"asc11", 4, 2, 66, 18, 17},    {"asc11", 5, 2, 84, 18, 17},    {"asc11", 6, 2, 102, 18, 17},
    {"asc11", 7, 2, 120, 17, 17},   {"asc11", 8, 2, 137, 18, 17},   {"asc11", 9, 2, 155, 24, 24},
    {"asc11", 10, 2, 179, 17, 16},  {"asc11", 11, 2, 196, 17, 17},  {"asc11", 12, 2, 213, 18, 16},
    {"packs", 1, 2, 231, 17, 17},
    {"bb5", 1, 1, 0, 14, 16},       {"bb5", 2, 1, 14, 48, 48},      {"bb5", 3, 1, 62, 17, 17},
    {"bb5", 4, 1, 79, 23, 23},      {"bb5", 5, 1, 102, 22, 22},     {"bb5", 6, 1, 124, 13, 16},
    {"bb5", 7, 1, 137, 96, 96},
    // clang-format on
}};

}  // namespace content
