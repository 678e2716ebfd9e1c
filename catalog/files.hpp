#pragma once
// The system's own files: files of one-byte records (the executable and the catalog copy) and
// read-only text files (the catalog). Every failure sets the console's pending file error to the
// system's error number; while it is set, the operations on open files still act. Whether a file
// is open is tracked here, so an operation on a file that is not open fails with 103.
#include <array>
#include <cstdint>
#include <string_view>

#include "console/short_string.hpp"

namespace files {

// The system's error numbers.
inline constexpr std::uint8_t file_not_found = 2;
inline constexpr std::uint8_t path_not_found = 3;
inline constexpr std::uint8_t too_many_open_files = 4;
inline constexpr std::uint8_t access_denied = 5;
inline constexpr std::uint8_t invalid_handle = 6;
inline constexpr std::uint8_t invalid_access_code = 12;
inline constexpr std::uint8_t short_read = 100;
inline constexpr std::uint8_t short_write = 101;
inline constexpr std::uint8_t file_not_open = 103;
inline constexpr std::uint8_t malformed_number = 106;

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
    bool at_eof = false;
};

// Records the name; opens nothing and cannot fail.
void bind(RecordFile& file, std::string_view name);
void bind(TextFile& file, std::string_view name);

// Files of one-byte records.
void open_existing(RecordFile& file);  // read-only: nothing is ever written to the executable
void create(RecordFile& file);         // replaces an existing file; never follows a symbolic link
std::int32_t size(RecordFile& file);
void seek(RecordFile& file, std::int32_t position);
void read_byte(RecordFile& file, std::uint8_t& byte);
void write_byte(RecordFile& file, std::uint8_t byte);
void close(RecordFile& file);

// Text files, read-only, line by line: CR ends a line and an LF right after it belongs to the
// line end; Ctrl-Z (1Ah) ends the text and is never consumed.
void open_for_reading(TextFile& file);
// Takes the characters up to the next CR or Ctrl-Z, keeps the first `capacity`, skips the rest.
template <std::size_t N>
void read_line(TextFile& file, ShortString<N>& line);
std::uint8_t read_line_into(TextFile& file, char* out, std::size_t capacity);  // returns the length kept
bool at_end(TextFile& file);
// An integer in text form, then the rest of its line skipped; malformed text fails with 106.
std::int32_t read_integer_line(TextFile& file);
void close(TextFile& file);

// Deletes the file by the bound name.
void erase(const TextFile& file);

template <std::size_t N>
void read_line(TextFile& file, ShortString<N>& line) {
    line.length = read_line_into(file, line.chars.data(), N);
}

}  // namespace files
