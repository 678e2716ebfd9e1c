#pragma once
// The magazine's source text (content/README.md), read and written in one place: a row is a "|"
// line of glyphs as their Unicode characters, colours as {X} or {BX} markup, {#HH} for a glyph by
// its code and {{ for a brace; the row's end is filled. Reading a line written from cells gives
// exactly those cells back.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/content_compiler/diagnostics.hpp"

namespace content_compiler {

using Bytes = std::vector<std::uint8_t>;

inline constexpr int row_cells = 80;
inline constexpr std::size_t row_bytes = row_cells * 2;
// The colour a row starts in.
inline constexpr std::uint8_t default_attribute = 0x07;

// A unit file's line that opens an entry's rows, "@entry KEY N", and what starts every such line.
inline constexpr std::string_view entry_mark = "@entry ";
std::string entry_line(std::string_view key, int entry);
inline bool is_entry_line(const std::string& line) { return line.rfind(entry_mark, 0) == 0; }

// The lines of a text, without their line ends; a last line without one counts too.
std::vector<std::string> split_lines(const std::string& text);

// Decodes one UTF-8 sequence at `at` and moves past it; -1 for malformed input.
long decode_utf8(std::string_view s, std::size_t& at);

// One row (the text after '|') as 160 bytes; `fill` is the glyph of the cells the text leaves
// unused, in the colour current at its end. A fault is told at `where`, and the row comes back
// blank.
Bytes read_row(std::string_view text, std::uint8_t fill, const std::string& where, Diagnostics& diagnostics);

// One row of 80 cells, starting at `cells`, as a "|" line without its line end: the end left to
// the fill wherever the fill gives the same cells. `fill` is a blank (32) in pictures, 0 in
// articles.
std::string row_line(const std::uint8_t* cells, std::uint8_t fill);

// `rows` rows of cells, each as its line with its line end.
std::string row_lines(const std::uint8_t* cells, int rows, std::uint8_t fill);

}  // namespace content_compiler
