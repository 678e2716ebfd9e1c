// Text files read line by line through a small read-ahead buffer.
#include "files/files.hpp"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_errors.hpp"
#include "files/host_calls.hpp"
#include "files/integer_text.hpp"
#include "console/console.hpp"

namespace files {
namespace {

constexpr std::uint8_t carriage_return = 0x0D;
constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t blank = 0x20;
constexpr std::size_t number_text_limit = 32;
constexpr int nothing_left = -1;

// A pending error silences every read; otherwise a file that is not open fails with 103.
bool may_read(const TextFile& file) {
    if (console::pending_io_error() != 0) return false;
    if (!file.open) fail(file_not_open);
    return file.open;
}

// The next character without taking it, or nothing_left. A failed host read counts as the end
// of the text once its error is pending.
int peek(TextFile& file) {
    if (file.position == file.buffered) {
        if (file.at_eof) return nothing_left;
        const ssize_t got = host_calls::read_some(file.descriptor, file.buffer.data(), file.buffer.size());
        if (got <= 0) {
            if (got < 0) fail_with_host_error(errno);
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

void let_go(TextFile& file) {
    if (file.open) ::close(file.descriptor);
    file.open = false;
    file.descriptor = -1;
}

}  // namespace

void bind(TextFile& file, std::string_view name) { file.name = name; }

void open_for_reading(TextFile& file) {
    let_go(file);
    file.buffered = 0;
    file.position = 0;
    file.at_eof = false;
    const int descriptor = host_calls::open_file(file.name, O_RDONLY);
    if (descriptor < 0) {
        fail_with_host_error(errno);
        return;
    }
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

void close(TextFile& file) {
    if (!file.open) {
        fail(file_not_open);
        return;
    }
    const int result = ::close(file.descriptor);
    const int error = errno;
    file.open = false;
    file.descriptor = -1;
    if (result != 0) fail_with_host_error(error);
}

void erase(const TextFile& file) {
    const auto name = host_calls::host_name(file.name);
    // A read-only file is not deleted, whatever its directory allows: the user who protected it
    // meant it to stay.
    struct stat status {};
    if (::lstat(name.data(), &status) == 0 && S_ISREG(status.st_mode) &&
        ::faccessat(AT_FDCWD, name.data(), W_OK, AT_EACCESS) != 0 && errno == EACCES) {
        fail(access_denied);
        return;
    }
    if (::unlink(name.data()) != 0) fail_with_host_error(errno);
}

}  // namespace files
