/*
 * Fuzz entries that run the file layer and the catalog readers on arbitrary bytes and compare them
 * with simple models written over the whole text. Each entry resets the scripted host and the run
 * state, writes its input to a real file and returns an empty string when everything agrees, or
 * else a message. text_file drives reads, end tests, integer reads and reopenings against
 * TextModel. section_list and entry_details run the catalog readers on a file in the shared
 * reader_state and catch the run's end. extraction checks the executable-tail copy, the pending
 * error and the screen row.
 */
#include "fuzz/fuzz_entries.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <optional>
#include <vector>

#include "catalog/catalog.hpp"
#include "catalog_tail.hpp"
#include "console/console.hpp"
#include "hosts/scripted/scripted_host.hpp"
#include "content/sections.hpp"
#include "files/files.hpp"
#include "run_end/run_end.hpp"
#include "tests/support/runtime_error.hpp"
#include "tools/scripted_run/scripted_run.hpp"

namespace fuzz_entry {
namespace {

constexpr std::uint8_t cr = 0x0D;
constexpr std::uint8_t lf = 0x0A;
constexpr std::uint8_t ctrl_z = 0x1A;
// The line that opens an entry within a section; it is compared with whole lines read at capacity
// 255.
constexpr std::string_view marker = "\x15\x1C";

// ---- the text-file rules, as a plain model over the whole text ----------------------------------

struct TextModel {
    // The model walks the whole text directly with no read-ahead, so any slip in the files layer's
    // 128-byte buffering shows up as a difference.
    std::string_view bytes;
    std::size_t position = 0;

    // The position is tested first, so next() is never called past the last byte.
    [[nodiscard]] bool ends_text() const { return position >= bytes.size() || next() == ctrl_z; }
    [[nodiscard]] std::uint8_t next() const { return static_cast<std::uint8_t>(bytes[position]); }

    // For "ab\r\ncd" from 0 this stops at 4, after the LF. A lone LF is taken as an ordinary
    // character, and a CR on the last byte is taken with no LF after it.
    void skip_line_end() {
        while (!ends_text()) {
            const std::uint8_t c = next();
            ++position;
            if (c == cr) {
                if (!ends_text() && next() == lf) ++position;
                return;
            }
        }
    }

    // With capacity 7, "abcdefghij\r\n" gives "abcdefg" and leaves the position after the LF, as
    // read_line_into does.
    std::string line(std::size_t capacity) {
        const std::size_t start = position;
        while (!ends_text() && next() != cr) ++position;
        std::string text(bytes.substr(start, std::min(position - start, capacity)));
        skip_line_end();
        return text;
    }

    // The value, or nothing when the text is malformed (106).
    std::optional<std::int32_t> integer() {
        while (!ends_text() && next() <= 0x20) ++position;
        // The skip above stops before a Ctrl-Z, since it ends the text, even though its byte value
        // is below a blank.
        const std::size_t start = position;
        while (position < bytes.size() && next() > 0x20 && position - start < 32) ++position;
        // An empty token parses as 0, as the file layer returns 0 without failing when no text is
        // left.
        const std::optional<std::int32_t> value = parse(bytes.substr(start, position - start));
        skip_line_end();
        return value;
    }

    // "+" or "-", then decimal digits within the signed 32-bit range, or "$" and one to eight
    // hexadecimal digits. No text at all is 0.
    static std::optional<std::int32_t> parse(std::string_view text) {
        // This parser is separate from parse_integer, so the two check each other.
        if (text.empty()) return 0;
        const bool negative = text.front() == '-';
        if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
        const bool hex = !text.empty() && text.front() == '$';
        if (hex) text.remove_prefix(1);
        const auto is_digit = [hex](char c) {
            return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : c >= '0' && c <= '9';
        };
        // This refuses an empty digit string after the sign or "$", and any stray character, such
        // as "12a" or "$G".
        if (text.empty() || !std::all_of(text.begin(), text.end(), is_digit)) return std::nullopt;
        if (hex) {
            if (text.size() > 8) return std::nullopt;
            std::uint32_t bits = 0;
            // Eight hex digits or fewer always fit in 32 bits, so from_chars cannot overflow here.
            std::from_chars(text.data(), text.data() + text.size(), bits, 16);
            // Negation is taken modulo 2^32: "-$1" gives 0xFFFFFFFF, that is -1.
            return static_cast<std::int32_t>(negative ? 0U - bits : bits);
        }
        // Leading zeros are not counted, so a 32-character token of zeros ending in "12" is still
        // 12. More than ten significant digits is out of range anyway, and refusing them keeps
        // from_chars within int64.
        const std::size_t significant = text.find_first_not_of('0');
        if (significant != std::string_view::npos && text.size() - significant > 10) return std::nullopt;
        std::int64_t magnitude = 0;
        std::from_chars(text.data(), text.data() + text.size(), magnitude);
        const std::int64_t value = negative ? -magnitude : magnitude;
        // The range check comes after the sign, so "-2147483648" passes and "2147483648" fails.
        if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
        return static_cast<std::int32_t>(value);
    }
};

// ---- helpers ------------------------------------------------------------------------------------

std::string_view as_text(Input bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

// The write loop covers partial writes. The result is an empty string on success, or a message
// that the entry returns as its own.
std::string write_whole_file(const char* name, Input bytes) {
    const int descriptor = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor < 0) return std::string("the harness cannot write ") + name;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (put <= 0) break;
        done += static_cast<std::size_t>(put);
    }
    ::close(descriptor);
    return done == bytes.size() ? "" : std::string("the harness wrote ") + name + " short";
}

// A missing or unreadable file gives an empty string, which then differs from any non-empty
// expected copy.
std::string read_whole_file(const char* name) {
    std::string text;
    const int descriptor = ::open(name, O_RDONLY);
    if (descriptor < 0) return text;
    std::array<char, 4096> chunk{};
    for (ssize_t got = ::read(descriptor, chunk.data(), chunk.size()); got > 0;
         got = ::read(descriptor, chunk.data(), chunk.size())) {
        text.append(chunk.data(), static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    return text;
}

// A freshly loaded program, with a host that keeps no frames.
void fresh_state() {
    // The scripted host and all run state are reset, so errors, screen contents and files from the
    // previous input cannot leak into this one.
    scripted::reset();
    scripted::count_frames_only();
    scripted_run::reset_all_state();
}

// Bytes outside printable ASCII, and the quote and backslash, become \xNN, so a CR shows as \x0D
// and each message stays on one line.
std::string shown(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            out += c;
        } else {
            std::array<char, 5> hex{};
            std::snprintf(hex.data(), hex.size(), "\\x%02X", byte);
            out += hex.data();
        }
    }
    return out + "\"";
}

// ---- the readers' rules, on the text model ------------------------------------------------------

struct SectionChoice {
    std::string_view key;
    std::uint8_t entry_count;
    std::uint8_t chosen_entry;
};

// The shell's section from byte 0, the list's choice within it from byte 1.
SectionChoice choose_section(Input input) {
    // The chosen entry is always in 1..entry_count: with 5 entries and input[1] = 7 it is 1 + 7 %
    // 5 = 3.
    const auto& row = content::sections[input[0] % content::sections.size()];
    return {row.key, row.entry_count, static_cast<std::uint8_t>(1 + input[1] % row.entry_count)};
}

struct ListModel {
    // Index 0 is unused; slots run 1..list_slots, as the reader fills them.
    std::array<std::string, catalog::list_slots + 1> titles;
    std::array<std::string, catalog::list_slots + 1> descriptions;
    std::uint8_t counter = 0;
};

ListModel model_section_list(std::string_view file, const SectionChoice& section, const ListModel& before) {
    ListModel list = before;
    TextModel text{file};
    // Lines are read until the section key, an "EOF" line or the end of the text.
    for (;;) {
        const std::string line = text.line(255);
        if (line == section.key || text.ends_text() || line == "EOF") break;
    }
    // After a marker come the title (30 characters), a skipped line and the description (78
    // characters). The line compared below is then that skipped line, so "EOS" or "EOF" there also
    // stops the list.
    for (;;) {
        std::string line = text.line(255);
        if (line == marker) {
            ++list.counter;
            std::string title = text.line(30);
            line = text.line(255);
            std::string description = text.line(78);
            // The counter goes on past list_slots, but slots beyond it are never written, and
            // unreached slots keep what `before` held.
            if (list.counter <= catalog::list_slots) {
                list.titles[list.counter] = title;
                list.descriptions[list.counter] = description;
            }
        }
        if (line == "EOS" || text.ends_text() || list.counter == section.entry_count || line == "EOF") break;
    }
    return list;
}

struct EntryModel {
    std::string title;
    std::string author;
    std::optional<std::int32_t> line_count;  // nothing: malformed, the run ends with 106
};

EntryModel model_entry_details(std::string_view file, const SectionChoice& section) {
    TextModel text{file};
    for (;;) {
        if (text.line(255) == section.key || text.ends_text()) break;
    }
    int markers = 0;
    // Lines are skipped until the chosen entry's marker. If the text ends first, the reads below
    // give empty strings and an integer of 0.
    while (!text.ends_text() && markers < section.chosen_entry) {
        if (text.line(255) == marker) ++markers;
    }
    EntryModel entry;
    entry.title = text.line(30);
    entry.author = text.line(30);
    text.line(255);
    // A malformed count stays empty; the reader must then end the run with 106.
    entry.line_count = text.integer();
    return entry;
}

// What the shell hands a reader and keeps of it: the catalog file and the list's slots.
struct ReaderState {
    // This is kept outside any one call, so a file left open by a run that ended mid-read can
    // still be closed at the next input.
    files::TextFile catalog_file;
    catalog::TitleSlots titles;
    catalog::DescriptionSlots descriptions;
};

ReaderState reader_state;

// The reader's run: empty when it returned, its exit code otherwise.
template <typename Reader>
std::optional<int> run_reader(Reader reader) {
    // The scripted host ends a run by throwing ProgramExit, so returning normally means the reader
    // finished without ending the run.
    try {
        reader();
    } catch (const scripted::ProgramExit& exit) {
        return exit.code;
    }
    return std::nullopt;
}

}  // namespace

// ---- the entries --------------------------------------------------------------------------------

std::string text_file(Input input) {
    // Byte 0 is needed for the operation count.
    if (input.empty()) return "";
    fresh_state();
    // The count is byte 0 modulo 32, capped by the bytes that follow. With four bytes and byte 0 =
    // 40, the count is 40 % 32 = 8, capped to 3, so the contents are empty.
    const std::size_t operation_count = std::min<std::size_t>(input[0] % 32, input.size() - 1);
    const Input operations = input.subspan(1, operation_count);
    const Input contents = input.subspan(1 + operation_count);
    if (std::string fault = write_whole_file("text", contents); !fault.empty()) return fault;

    // An operation byte picks its capacity by (operation / 4) % 6: byte 8 is a line read (8 % 4 =
    // 0) at capacity index 2, which is 30.
    constexpr std::array<std::size_t, 6> capacities = {1, 7, 30, 60, 78, 255};
    TextModel model{as_text(contents)};
    files::TextFile file;
    files::bind(file, "text");
    files::open_for_reading(file);

    // The file and the model read the same line each time, so both positions advance in step.
    const auto read_line = [&](std::size_t capacity) -> std::string {
        std::array<char, 255> chars{};
        std::uint8_t length = 0;
        files::read_line_into(file, chars.data(), capacity, length);
        const std::string expected = model.line(capacity);
        const std::string got(chars.data(), length);
        if (got != expected)
            return "a line of capacity " + std::to_string(capacity) + " read " + shown(got) + " instead of " +
                   shown(expected);
        return "";
    };
    const auto check_end = [&]() -> std::string {
        if (files::at_end(file) != model.ends_text())
            return "the end-of-file test disagrees at byte " + std::to_string(model.position);
        return "";
    };

    std::string fault;
    for (const std::uint8_t operation : operations) {
        switch (operation % 4) {
            case 0: fault = read_line(capacities[(operation / 4) % capacities.size()]); break;
            case 1: fault = check_end(); break;
            case 2: {
                const std::int32_t got = files::read_integer_line(file);
                const std::optional<std::int32_t> expected = model.integer();
                const std::uint8_t error = run_end::pending_io_error();
                if (expected && (got != *expected || error != 0)) {
                    fault = "an integer read gave " + std::to_string(got) + " with error " + std::to_string(error) +
                            " instead of " + std::to_string(*expected);
                } else if (!expected && (got != 0 || error != files::malformed_number)) {
                    fault = "a malformed integer gave " + std::to_string(got) + " with error " + std::to_string(error);
                }
                // The error is cleared so that the next reads are not silenced; may_read refuses
                // every read while an error is pending.
                run_end::set_io_error(0);
                break;
            }
            default:
                // Reopening empties the read-ahead, so the model starts again from byte 0.
                files::open_for_reading(file);
                model.position = 0;
                break;
        }
        // The file is open and the contents are written whole, so any other pending error here
        // means a read failed when it should not have.
        if (run_end::pending_io_error() != 0)
            fault = "a read of an open file failed with " + std::to_string(run_end::pending_io_error());
        if (!fault.empty()) return fault;
    }
    // Each line read takes at least one byte until the end, so the reading stops.
    for (std::size_t lines = 0; lines <= contents.size(); ++lines) {
        if (!(fault = check_end()).empty()) return fault;
        if (model.ends_text()) break;
        if (!(fault = read_line(255)).empty()) return fault;
    }
    if (!model.ends_text()) return "the reader never reached the end of the text";
    files::close(file);
    if (run_end::pending_io_error() != 0) return "closing failed with " + std::to_string(run_end::pending_io_error());
    return "";
}

// A reader's input: the shell's section from the first two bytes, the rest as the catalog file,
// written out and bound in a fresh state.
struct CatalogInput {
    SectionChoice section;
    Input contents;
    std::string fault;
};

CatalogInput write_catalog_input(Input input) {
    // A run that ended in the middle of a read leaves the file open: give its descriptor back.
    if (reader_state.catalog_file.open) files::close(reader_state.catalog_file);
    fresh_state();
    // Section and entry come from bytes 0 and 1; everything after them is the catalog text.
    CatalogInput catalog_input{choose_section(input), input.subspan(2), {}};
    catalog_input.fault = write_whole_file("Zud4.Dat", catalog_input.contents);
    // The file is bound only when the harness could write it, and a write fault is returned at
    // once.
    reader_state = ReaderState{};
    if (catalog_input.fault.empty()) files::bind(reader_state.catalog_file, catalog::catalog_file_name);
    return catalog_input;
}

std::string section_list(Input input) {
    // Two bytes are needed to choose the section and the entry.
    if (input.size() < 2) return "";
    const CatalogInput catalog_input = write_catalog_input(input);
    if (!catalog_input.fault.empty()) return catalog_input.fault;
    const SectionChoice& section = catalog_input.section;
    const Input contents = catalog_input.contents;

    // Slots start out holding a stale section, as after an earlier visit.
    auto& reader = reader_state;
    // Known stale values show whether the reader leaves the unreached slots untouched, as the
    // model does.
    ListModel stale;
    for (int slot = 1; slot <= catalog::list_slots; ++slot) {
        stale.titles[slot] = "stale title " + std::to_string(slot);
        stale.descriptions[slot] = "stale description " + std::to_string(slot);
        reader.titles[slot].assign(stale.titles[slot]);
        reader.descriptions[slot].assign(stale.descriptions[slot]);
    }
    const ListModel expected = model_section_list(as_text(contents), section, stale);

    std::uint8_t counter = 0;
    // A list reader should never end the run, so any exit code is a fault, reported with the
    // scripted output.
    if (const std::optional<int> exit = run_reader([&] {
            counter = catalog::load_section_list(reader.catalog_file, section.key, section.entry_count, reader.titles,
                                                 reader.descriptions);
        })) {
        return "the list reader ended the run with " + std::to_string(*exit) + ": " +
               std::string(scripted::standard_output());
    }
    // The reader must close the catalog file on every path that returns.
    if (reader.catalog_file.open) return "the list reader left the catalog file open";
    if (counter != expected.counter) {
        return "the entry counter is " + std::to_string(counter) + " instead of " + std::to_string(expected.counter);
    }
    for (int slot = 1; slot <= catalog::list_slots; ++slot) {
        if (reader.titles[slot].view() != expected.titles[slot] ||
            reader.descriptions[slot].view() != expected.descriptions[slot]) {
            return "slot " + std::to_string(slot) + " holds " + shown(reader.titles[slot].view()) + " / " +
                   shown(reader.descriptions[slot].view()) + " instead of " + shown(expected.titles[slot]) + " / " +
                   shown(expected.descriptions[slot]);
        }
    }
    return "";
}

std::string entry_details(Input input) {
    if (input.size() < 2) return "";
    const CatalogInput catalog_input = write_catalog_input(input);
    if (!catalog_input.fault.empty()) return catalog_input.fault;
    const SectionChoice& section = catalog_input.section;
    const Input contents = catalog_input.contents;
    // The model reads the same bytes as the file written to disk, independently of the reader.
    const EntryModel expected = model_entry_details(as_text(contents), section);

    auto& reader = reader_state;
    catalog::EntryDetails details;
    const std::optional<int> exit = run_reader(
        [&] { details = catalog::load_entry_details(reader.catalog_file, section.key, section.chosen_entry); });
    // A malformed count must end the run with 106 and print the runtime error message for 106.
    if (!expected.line_count) {
        if (exit != files::malformed_number) return "a malformed line count did not end the run with 106";
        if (!is_runtime_error_message(scripted::standard_output(), files::malformed_number)) {
            return "the runtime error reads " + shown(scripted::standard_output());
        }
        return "";
    }
    if (exit) {
        return "the entry reader ended the run with " + std::to_string(*exit) + ": " +
               std::string(scripted::standard_output());
    }
    if (reader.catalog_file.open) return "the entry reader left the catalog file open";
    // The reader keeps only the low 8 bits: 300 gives 44, and -1 gives 255.
    const auto line_count = static_cast<std::uint8_t>(static_cast<std::uint32_t>(*expected.line_count));
    if (details.title.view() != expected.title || details.author.view() != expected.author ||
        details.line_count != line_count) {
        return "the entry reads " + shown(details.title.view()) + " / " + shown(details.author.view()) + " / " +
               std::to_string(details.line_count) + " instead of " + shown(expected.title) + " / " +
               shown(expected.author) + " / " + std::to_string(line_count);
    }
    return "";
}

std::string extraction(Input input) {
    fresh_state();
    constexpr std::string_view huge_magic = "HUGE";
    // The "HUGE" prefix chooses the sparse case and is not itself written.
    const bool huge = as_text(input).starts_with(huge_magic);
    const Input ending = huge ? input.subspan(huge_magic.size()) : input;
    if (std::string fault = write_whole_file(catalog::executable_name.data(), ending); !fault.empty()) return fault;
    if (huge) {
        // Past 2 GiB the size no longer fits the system's signed 32 bits. The input's bytes move
        // to the end of a sparse file.
        constexpr off_t huge_size = off_t{1} << 31 | 0x40;
        const int descriptor = ::open(catalog::executable_name.data(), O_RDWR);
        // Truncating to 0 and then to huge_size (2147483712 bytes) leaves a hole. pwrite then puts
        // the input in the last bytes, so little disk space is used.
        const bool made =
            descriptor >= 0 && ::ftruncate(descriptor, 0) == 0 && ::ftruncate(descriptor, huge_size) == 0 &&
            ::pwrite(descriptor, ending.data(), ending.size(), huge_size - static_cast<off_t>(ending.size())) ==
                static_cast<ssize_t>(ending.size());
        if (descriptor >= 0) ::close(descriptor);
        if (!made) return "the harness cannot make a huge executable";
    }
    ::unlink(catalog::catalog_file_name.data());

    catalog::extract_catalog(catalog::catalog_file_name, catalog::tail_length);

    // What the rules give: the last tail-length bytes of a file whose size the system sees as at
    // most the largest signed 32-bit number; a file shorter than the tail is read from a position
    // far past its end, every read comes up short (100) and the copy holds the zeros nobody read.
    const auto tail = static_cast<std::size_t>(catalog::tail_length);
    struct stat status {};
    ::stat(catalog::executable_name.data(), &status);
    // This caps the size as size() does: for the huge file the tail is taken to end at byte
    // 2147483647, 65 bytes before its real end.
    const std::int64_t seen_size = std::min<std::int64_t>(status.st_size, INT32_MAX);
    const bool complete = seen_size >= catalog::tail_length;
    // Zeros stand for the bytes that were never read when the file is shorter than the tail.
    std::string expected(tail, '\0');
    if (complete) {
        const int descriptor = ::open(catalog::executable_name.data(), O_RDONLY);
        const ssize_t got =
            ::pread(descriptor, expected.data(), tail, static_cast<off_t>(seen_size) - static_cast<off_t>(tail));
        ::close(descriptor);
        if (got != static_cast<ssize_t>(tail)) return "the harness cannot read the executable back";
    }
    const std::uint8_t expected_error = complete ? 0 : files::short_read;
    // A complete copy must leave no error; a short file must leave exactly short_read.
    if (run_end::pending_io_error() != expected_error) {
        return "the extraction left error " + std::to_string(run_end::pending_io_error()) + " instead of " +
               std::to_string(expected_error);
    }
    const std::string copy = read_whole_file(catalog::catalog_file_name.data());
    if (copy != expected) {
        // The message gives the index of the first byte where the copy and the expected tail
        // differ.
        const auto first = std::mismatch(copy.begin(), copy.end(), expected.begin(), expected.end());
        return "the copy has " + std::to_string(copy.size()) + " bytes and differs from byte " +
               std::to_string(first.first - copy.begin());
    }
    // Row 23: the caption, then the bar as its last redraw left it: full, or, when the first read
    // failed, the first redraw's empty bar at 0 percent.
    std::string row;
    // Columns 17 to 80 of row 23 give 64 cells, read as bytes from the console grid.
    for (int column = 17; column <= 80; ++column) {
        row += static_cast<char>(console::grid()[screen::cell_offset(column, 23)]);
    }
    const std::string bar = complete ? std::string(16, ':') + " 100%),." : std::string(16, '\xFA') + " 0%),.";
    const std::string expected_row = ".,(extract1ng dat fil3- " + bar;
    // Only the length of the expected text is compared; the rest of the row is ignored.
    if (row.substr(0, expected_row.size()) != expected_row) return "row 23 reads " + shown(row);
    return "";
}

}  // namespace fuzz_entry
