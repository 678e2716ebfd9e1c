#pragma once
// The system's own files: files of one-byte records (the executable and the catalog copy) and
// read-only text files (the catalog). Every failure sets the run's pending file error to the
// system's error number (files/file_errors.hpp). Whether a file is open is tracked here, so an
// operation on a file that is not open fails with 103 and never reaches the host.
//
// While a file error is pending, text-file reads do nothing at all (the string read into keeps
// what it held); opening, creating, closing and deleting, and the record operations on an open
// file, still act.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/short_string.hpp"
#include "run_end/error_numbers.hpp"

namespace files {

// The system's error numbers, by their names in the run's end's table.
using namespace run_end::errors;

inline constexpr std::uint8_t ctrl_z = 0x1A;  // ends a text file wherever it stands

struct RecordFile {
    ShortString<255> name;
    int descriptor = -1;
    bool open = false;
};

struct TextFile {
    ShortString<255> name;
    int descriptor = -1;
    bool open = false;
    std::array<std::uint8_t, 128> buffer{};  // read-ahead; the file is read in order only
    std::uint16_t buffered = 0;
    std::uint16_t position = 0;
    bool at_eof = false;  // the host has nothing more to give
};

// Records the name; opens nothing and cannot fail.
void bind(RecordFile& file, std::string_view name);
void bind(TextFile& file, std::string_view name);

// Files of one-byte records. Opening a file that is already open closes it first.
void open_existing(RecordFile& file);  // read-only: nothing is ever written to the executable
void create(RecordFile& file);         // replaces an existing file; never follows a symbolic link
std::int32_t size(RecordFile& file);   // 0 when it fails
// A position before the start is taken as the unsigned 32-bit offset it would be on the PC:
// far past the end, so that every read from there comes up short.
void seek(RecordFile& file, std::int32_t position);
void read_byte(RecordFile& file, std::uint8_t& byte);  // a failed read leaves `byte` as it was
void write_byte(RecordFile& file, std::uint8_t byte);
void close(RecordFile& file);

// Text files, read-only, line by line: CR ends a line and an LF right after it belongs to the
// line end (a lone LF is an ordinary character); Ctrl-Z ends the text and is never consumed.
void open_for_reading(TextFile& file);
// Takes the characters up to the next CR or Ctrl-Z, keeps the first `capacity`, skips the rest
// of the line with its end. At the end of the text the line comes back empty, without failing.
template <std::size_t N>
void read_line(TextFile& file, ShortString<N>& line);
void read_line_into(TextFile& file, char* chars, std::size_t capacity, std::uint8_t& length);
// True when nothing is left or the next character is Ctrl-Z.
bool at_end(TextFile& file);
// An integer in text form, then the rest of its line skipped. Blanks and control characters
// (line ends included) before it are passed over; no text left gives 0; malformed text fails
// with 106 and gives 0.
std::int32_t read_integer_line(TextFile& file);
void close(TextFile& file);

// Deletes the file by the bound name; the file must not be open.
void erase(const TextFile& file);

template <std::size_t N>
void read_line(TextFile& file, ShortString<N>& line) {
    read_line_into(file, line.chars.data(), N, line.length);
}

}  // namespace files
