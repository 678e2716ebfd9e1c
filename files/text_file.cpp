// Text files read line by line through a small read-ahead buffer.
#include "files/files.hpp"

#include <array>

#include "files/file_errors.hpp"
#include "files/host_file.hpp"
#include "files/integer_text.hpp"
#include "run_end/run_end.hpp"

namespace files {
namespace {

constexpr std::uint8_t carriage_return = 0x0D;
constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t blank = 0x20;
constexpr std::size_t number_text_limit = 32;
constexpr int nothing_left = -1;

// A pending error silences every read; otherwise a file that is not open fails with 103.
bool may_read(const TextFile& file) {
    if (run_end::pending_io_error() != 0) return false;
    if (!file.open) fail(file_not_open);
    return file.open;
}

// The next character without taking it, or nothing_left. A failed host read counts as the end
// of the text once its error is pending.
int peek(TextFile& file) {
    if (file.position == file.buffered) {
        if (file.at_eof) return nothing_left;
        const ssize_t got = host_file::read_some(file.descriptor, file.buffer.data(), file.buffer.size());
        if (got <= 0) {
            file.at_eof = true;
            return nothing_left;
        }
        file.buffered = static_cast<std::uint16_t>(got);
        file.position = 0;
    }
    return file.buffer[file.position];
}

void take(TextFile& file) { ++file.position; }

bool ends_text(int c) { return c == nothing_left || c == ctrl_z; }

// Passes over the rest of the line, its CR and an LF right after the CR; stops before a Ctrl-Z.
void skip_line_end(TextFile& file) {
    for (int c = peek(file); !ends_text(c); c = peek(file)) {
        take(file);
        if (c == carriage_return) {
            if (peek(file) == line_feed) take(file);
            return;
        }
    }
}

}  // namespace

void bind(TextFile& file, std::string_view name) { file.name = name; }

void open_for_reading(TextFile& file) {
    host_file::let_go(file.descriptor, file.open);
    file.buffered = 0;
    file.position = 0;
    file.at_eof = false;
    // The catalog file is the system's own, made by a create that replaces links: a link found
    // under its name was put there by someone else.
    const int descriptor = host_file::open_to_read(file.name, host_file::Links::refused);
    if (descriptor < 0) return;
    file.descriptor = descriptor;
    file.open = true;
}

void read_line_into(TextFile& file, char* chars, std::size_t capacity, std::uint8_t& length) {
    if (!may_read(file)) return;
    std::size_t kept = 0;
    for (int c = peek(file); !ends_text(c) && c != carriage_return; c = peek(file)) {
        take(file);
        if (kept < capacity) chars[kept++] = static_cast<char>(c);
    }
    length = static_cast<std::uint8_t>(kept);
    skip_line_end(file);
}

bool at_end(TextFile& file) {
    if (!may_read(file)) return true;
    return ends_text(peek(file));
}

std::int32_t read_integer_line(TextFile& file) {
    if (!may_read(file)) return 0;
    // Blanks and control characters go, line ends and marker bytes included, but not a Ctrl-Z.
    for (int c = peek(file); !ends_text(c) && c <= blank; c = peek(file)) take(file);
    std::array<char, number_text_limit> text{};
    std::size_t length = 0;
    for (int c = peek(file); c > blank && length < number_text_limit; c = peek(file)) {
        take(file);
        text[length++] = static_cast<char>(c);
    }
    std::int32_t value = 0;
    if (length > 0 && !parse_integer(std::string_view(text.data(), length), value)) {
        fail(malformed_number);
        value = 0;
    }
    skip_line_end(file);
    return value;
}

void close(TextFile& file) { host_file::close(file.descriptor, file.open); }

void erase(const TextFile& file) { host_file::erase(file.name); }

}  // namespace files
