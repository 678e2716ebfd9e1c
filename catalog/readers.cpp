// The two catalog readers. Each call opens the catalog file, reads it from its first line and
// closes it again; a check follows every file operation but the opening, so a failed open
// surfaces at the first read, which does nothing while the error is pending.
#include "catalog/catalog.hpp"

#include "console/console.hpp"
#include "files/files.hpp"

namespace catalog {
namespace {

struct State {
    ShortString<255> line_buffer;
    // Where a title and a description go when the counter has run past the 20 slots, which only
    // a section entry count of 0 lets happen: the lines are read and dropped.
    ShortString<30> spare_title;
    ShortString<78> spare_description;
};

State state;

bool checked_at_end(files::TextFile& file) {
    const bool end = files::at_end(file);
    console::check_io();
    return end;
}

enum class Search : std::uint8_t { key_only, stop_at_eof_line };

// Reads lines from the top until one equals the section key or the file ends. The list reader
// also stops at an "EOF" line, and then reads entries from the next line on as if the key had
// been found; the entry reader knows no "EOF" line.
void search_section(files::TextFile& file, std::string_view key, Search search) {
    for (;;) {
        files::read_line(file, state.line_buffer);
        console::check_io();
        if (state.line_buffer == key) return;
        if (checked_at_end(file)) return;
        if (search == Search::stop_at_eof_line && state.line_buffer == end_of_catalog) return;
    }
}

}  // namespace

std::uint8_t load_section_list(files::TextFile& file, std::string_view key, std::uint8_t entry_count,
                               TitleSlots& titles, DescriptionSlots& descriptions) {
    files::open_for_reading(file);

    search_section(file, key, Search::stop_at_eof_line);

    std::uint8_t counter = 0;
    for (;;) {
        files::read_line(file, state.line_buffer);
        console::check_io();
        if (state.line_buffer == entry_marker) {
            ++counter;
            const bool in_slots = counter <= list_slots;
            files::read_line(file, in_slots ? titles[counter] : state.spare_title);
            console::check_io();
            files::read_line(file, state.line_buffer);  // the author: only tested below
            console::check_io();
            files::read_line(file, in_slots ? descriptions[counter] : state.spare_description);
            console::check_io();
        }
        if (state.line_buffer == end_of_section) break;
        if (checked_at_end(file)) break;
        if (counter == entry_count) break;
        if (state.line_buffer == end_of_catalog) break;
    }

    files::close(file);
    console::check_io();
    return counter;
}

EntryDetails load_entry_details(files::TextFile& file, std::string_view key, std::uint8_t entry) {
    files::open_for_reading(file);

    search_section(file, key, Search::key_only);

    // Every marker counts, also those past the end of the section.
    std::uint8_t counter = 0;
    while (!checked_at_end(file) && counter < entry) {
        files::read_line(file, state.line_buffer);
        console::check_io();
        if (state.line_buffer == entry_marker) ++counter;
    }

    EntryDetails details;
    files::read_line(file, details.title);
    console::check_io();
    files::read_line(file, details.author);
    console::check_io();
    files::read_line(file, state.line_buffer);  // the description: the list shows it, the viewer does not
    console::check_io();
    details.line_count = static_cast<std::uint8_t>(files::read_integer_line(file));  // kept modulo 256
    console::check_io();

    files::close(file);
    console::check_io();
    return details;
}

void reset_state() { state = State{}; }

}  // namespace catalog
