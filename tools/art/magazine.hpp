#pragma once
// The magazine's art as the build holds it: the six full-screen pictures and the 35 entries,
// each with the cells compiled into the program, the frame it is read back in, and its credits
// from the catalog.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/art/art_file.hpp"
#include "tools/art/canvas.hpp"

namespace art {

inline constexpr const char* group_name = "sixteen hues";
// The winter issue, number four.
inline constexpr const char* issue_date = "19961221";

struct Piece {
    std::string name;  // the file stem: "intro", "asc11_04"
    std::string key;   // the section key of an entry; empty for a picture
    int entry = 0;     // the entry's number
    Frame frame;
    Canvas canvas;
    Credits credits;
};

// `tail` is the executable's tail as the content compiler writes it (tail.bin): the catalog the
// titles and authors come from. A picture is credited to the author of the catalog's first entry,
// the editorial. Entries hold their whole run of stored rows, also those the viewer never shows.
std::vector<Piece> magazine_pieces(const std::vector<std::uint8_t>& tail);

}  // namespace art
