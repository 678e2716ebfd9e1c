#pragma once
// The SAUCE record that text-mode art files carry at their end: 128 bytes after an end-of-file
// mark (1Ah), optionally preceded by a block of 64-byte comment lines, telling the piece's
// title, author, group and date and the shape it was drawn for.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/art/canvas.hpp"

namespace art::sauce {

inline constexpr std::size_t record_size = 128;
inline constexpr std::size_t comment_line_size = 64;
inline constexpr std::uint8_t end_of_file_mark = 0x1A;

// Data types, and the file type of a character file that is ANSI.
inline constexpr std::uint8_t character_data = 1;
inline constexpr std::uint8_t binary_text_data = 5;
inline constexpr std::uint8_t xbin_data = 6;
inline constexpr std::uint8_t ansi_file_type = 1;

// Flags: bit 0 asks for iCE colours (bit 7 of an attribute brightens the background instead of
// blinking); bits 1-2 give the letter spacing, 01 for 8 pixels.
inline constexpr std::uint8_t ice_colours_flag = 0x01;
inline constexpr std::uint8_t eight_pixel_flag = 0x02;

// The name SAUCE gives the PC's standard 8x16 VGA font.
inline constexpr const char* standard_font = "IBM VGA";

// Where each field lies within the record, so that a refusal can point at the field.
inline constexpr std::size_t title_at = 7;
inline constexpr std::size_t author_at = 42;
inline constexpr std::size_t group_at = 62;
inline constexpr std::size_t date_at = 82;
inline constexpr std::size_t file_size_at = 90;
inline constexpr std::size_t data_type_at = 94;
inline constexpr std::size_t file_type_at = 95;
inline constexpr std::size_t info1_at = 96;
inline constexpr std::size_t info2_at = 98;
inline constexpr std::size_t comments_at = 104;
inline constexpr std::size_t flags_at = 105;
inline constexpr std::size_t font_at = 106;

struct Record {
    std::string title;   // at most 35 characters
    std::string author;  // at most 20
    std::string group;   // at most 20
    std::string date;    // CCYYMMDD
    std::uint32_t file_size = 0;
    std::uint8_t data_type = 0;
    std::uint8_t file_type = 0;
    std::uint16_t info1 = 0;  // the width in characters for ANSI and XBin
    std::uint16_t info2 = 0;  // the number of lines for ANSI and XBin
    std::uint8_t comment_lines = 0;
    std::uint8_t flags = 0;
    std::string font;
    std::size_t offset = 0;  // where the record starts in the file it was read from
};

// A file taken apart: its body (the art) and the record after it, if it has one. The body ends
// before the comment block, or before the record, and without the end-of-file mark.
struct Split {
    std::size_t body_size = 0;
    std::optional<Record> record;
    std::optional<Refusal> refusal;  // a record cut short, or comments announced but missing
};

Split split(const std::vector<std::uint8_t>& file);

// The end-of-file mark and the 128 bytes of the record (with no comment block). Texts longer
// than their field are cut to it.
std::vector<std::uint8_t> encode(const Record& record);

}  // namespace art::sauce
