// The two catalog readers. Each call opens the catalog file, reads it from its first line and
// closes it again; a check follows every file operation but the opening, so a failed open
// surfaces at the first read, which does nothing while the error is pending.
#include "catalog/catalog.hpp"
#include "files/files.hpp"
#include "console/console.hpp"
#include "shell/navigation.hpp"

namespace catalog {
namespace {

constexpr std::string_view entry_marker = "\x15\x1C";
constexpr std::string_view end_of_section = "EOS";
constexpr std::string_view end_of_catalog = "EOF";

ShortString<255> line_buffer;
// Where a title and a description go when the counter has run past the 20 slots, which only a
// section entry count of 0 lets happen: the lines are read and dropped.
ShortString<30> spare_title;
ShortString<78> spare_description;

bool checked_at_end(files::TextFile& file) {
    const bool end = files::at_end(file);
    console::check_io();
    return end;
}

enum class Search : std::uint8_t { key_only, stop_at_eof_line };

// Reads lines from the top until one equals the section key or the file ends. The list reader
// also stops at an "EOF" line, and then reads entries from the next line on as if the key had
// been found; the entry reader knows no "EOF" line.
void search_section(files::TextFile& file, Search search) {
    for (;;) {
        files::read_line(file, line_buffer);
        console::check_io();
        if (line_buffer == navigation::state.section_key.view()) return;
        if (checked_at_end(file)) return;
        if (search == Search::stop_at_eof_line && line_buffer == end_of_catalog) return;
    }
}

}  // namespace

void load_section_list() {
    auto& nav = navigation::state;
    auto& file = nav.catalog_file;
    files::open_for_reading(file);

    search_section(file, Search::stop_at_eof_line);

    std::uint8_t& counter = nav.entry_line_count;  // the readers count in the line count's byte
    counter = 0;
    for (;;) {
        files::read_line(file, line_buffer);
        console::check_io();
        if (line_buffer == entry_marker) {
            ++counter;
            const bool in_slots = counter <= navigation::list_slots;
            files::read_line(file, in_slots ? nav.list_titles[counter] : spare_title);
            console::check_io();
            files::read_line(file, line_buffer);  // the author: only tested below
            console::check_io();
            files::read_line(file, in_slots ? nav.list_descriptions[counter] : spare_description);
            console::check_io();
        }
        if (line_buffer == end_of_section) break;
        if (checked_at_end(file)) break;
        if (counter == nav.entry_count) break;
        if (line_buffer == end_of_catalog) break;
    }

    files::close(file);
    console::check_io();
}

void load_entry_details() {
    auto& nav = navigation::state;
    auto& file = nav.catalog_file;
    files::open_for_reading(file);

    search_section(file, Search::key_only);

    // Every marker counts, also those past the end of the section.
    std::uint8_t& counter = nav.entry_line_count;
    counter = 0;
    while (!checked_at_end(file) && counter < nav.chosen_item) {
        files::read_line(file, line_buffer);
        console::check_io();
        if (line_buffer == entry_marker) ++counter;
    }

    files::read_line(file, nav.entry_title);
    console::check_io();
    files::read_line(file, nav.entry_author);
    console::check_io();
    files::read_line(file, line_buffer);  // the description: the list shows it, the viewer does not
    console::check_io();
    counter = static_cast<std::uint8_t>(files::read_integer_line(file));  // kept modulo 256
    console::check_io();

    files::close(file);
    console::check_io();
}

}  // namespace catalog
