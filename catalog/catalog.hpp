#pragma once
// The catalog: its copy out of the executable's tail into the catalog file at start-up, and the
// two readers that take a section's list and an entry's details from that file.
#include <cstdint>
#include <string_view>

namespace catalog {

inline constexpr std::string_view executable_name = "Zud-04.Exe";
inline constexpr std::string_view catalog_file_name = "Zud4.Dat";

// Copies the executable's last `tail_length` bytes into the named file, one byte at a time,
// under a caption and a progress bar on row 23. Checks none of its file operations.
void extract_catalog(std::string_view file_name, std::int32_t tail_length);

// From section_key and entry_count: fills list_titles and list_descriptions.
void load_section_list();
// From section_key and chosen_item: fills entry_title, entry_author and entry_line_count.
void load_entry_details();

}  // namespace catalog
