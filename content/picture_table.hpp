#pragma once
// The six full-screen pictures, in one table: each one's name (its source is
// content/pictures/NAME.txt, its data NAME_block) and the rows of its stored block, of which the
// first 25 are shown. The content compiler writes the blocks from it and content.hpp declares them
// by it, so the two cannot disagree.
#include <array>
#include <cstddef>
#include <string_view>

namespace content {

struct PictureRow {
    std::string_view name;
    int block_rows;
};

inline constexpr std::array<PictureRow, 6> picture_table = {
    {{"intro", 100}, {"menu", 100}, {"list", 100}, {"help", 100}, {"closing", 25}, {"viewer", 100}}};

// The row of a picture by name; the table's size when there is none.
constexpr std::size_t picture_index(std::string_view name) {
    std::size_t i = 0;
    while (i < picture_table.size() && picture_table[i].name != name) ++i;
    return i;
}

// The stored block's rows of a picture the table holds; a name it lacks does not compile.
template <std::size_t Index>
inline constexpr int block_rows_of = picture_table.at(Index).block_rows;

}  // namespace content
