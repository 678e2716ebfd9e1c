#pragma once
// The catalog: its copy out of the executable's tail into the catalog file at start-up, and the
// two readers that take a section's list and an entry's details from that file. The readers get
// everything they read by argument and hand back everything they find.
#include <array>
#include <cstdint>
#include <string_view>

#include "base/short_string.hpp"
#include "files/files.hpp"

namespace catalog {

inline constexpr std::string_view executable_name = "Zud-04.Exe";
inline constexpr std::string_view catalog_file_name = "Zud4.Dat";

// The catalog's own lines: the one before every entry, and the ends of a section and of the text.
inline constexpr std::string_view entry_marker = "\x15\x1C";
inline constexpr std::string_view end_of_section = "EOS";
inline constexpr std::string_view end_of_catalog = "EOF";

// A section list's titles and descriptions, slots 1-20 (slot 0 unused).
inline constexpr int list_slots = 20;
using TitleSlots = std::array<ShortString<30>, list_slots + 1>;
using DescriptionSlots = std::array<ShortString<78>, list_slots + 1>;

struct EntryDetails {
    ShortString<30> title;
    ShortString<30> author;
    std::uint8_t line_count = 0;  // kept modulo 256
};

// Copies the executable's last `tail_length` bytes into the named file, one byte at a time,
// under a caption and a progress bar on row 23. Checks none of its file operations.
void extract_catalog(std::string_view file_name, std::int32_t tail_length);

// Reads the section `key` from the catalog file into the slots, up to `entry_count` entries
// (0 reads on to the section's end); slots it does not reach keep what they held. Returns the
// entries it counted, modulo 256.
std::uint8_t load_section_list(files::TextFile& catalog_file, std::string_view key, std::uint8_t entry_count,
                               TitleSlots& titles, DescriptionSlots& descriptions);

// The title, author and line count of entry `entry` (1-based) of the section `key`.
EntryDetails load_entry_details(files::TextFile& catalog_file, std::string_view key, std::uint8_t entry);

// The readers' working lines back to those of a freshly loaded program.
void reset_state();

}  // namespace catalog
