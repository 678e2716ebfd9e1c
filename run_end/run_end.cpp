/*
 * Holds the run's stop state (a pending file error and a Ctrl+Break flag) in one file-local State
 * that reset_state replaces with a fresh one. It also builds the fixed 33-character runtime error
 * text. stop_with_error writes that text, then ends the process with the error number as its exit
 * code.
 */
#include "run_end/run_end.hpp"

#include "console/host.hpp"

namespace run_end {
namespace {

struct State {
    std::uint8_t pending_io_error = 0;
    bool break_requested = false;
};

State state;

// Only the part after the last '/' is hashed, with FNV-1a, and the 32-bit result is folded to 16
// bits by xoring its high half into its low half.
std::uint16_t file_code(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/') name = p + 1;
    }
    std::uint32_t hash = 2166136261U;
    for (const char* p = name; *p != '\0'; ++p) {
        hash = (hash ^ static_cast<std::uint8_t>(*p)) * 16777619U;
    }
    return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

void put_hex4(char* out, std::uint16_t value) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    for (int i = 3; i >= 0; --i) {
        out[i] = digits[value & 0xF];
        value = static_cast<std::uint16_t>(value >> 4);
    }
}

}  // namespace

void reset_state() { state = State{}; }

void set_io_error(std::uint8_t error) { state.pending_io_error = error; }

std::uint8_t pending_io_error() { return state.pending_io_error; }

// A false return leaves an earlier, uncleared request standing.
bool note_break() {
    if (!host::take_break()) return false;
    state.break_requested = true;
    return true;
}

bool break_requested() { return state.break_requested; }

void clear_break() { state.break_requested = false; }

// The text fills the 33 bytes exactly: 14 + 3 digits + 4 + 4 hex + ':' + 4 hex + '.' + CR LF.
// Error 2 is shown as 002.
RuntimeErrorMessage runtime_error_message(std::uint8_t error, std::source_location where) {
    RuntimeErrorMessage message;
    std::size_t n = 0;
    for (const char c : std::string_view("Runtime error ")) message.text[n++] = c;
    message.text[n++] = static_cast<char>('0' + error / 100);
    message.text[n++] = static_cast<char>('0' + error / 10 % 10);
    message.text[n++] = static_cast<char>('0' + error % 10);
    for (const char c : std::string_view(" at ")) message.text[n++] = c;
    put_hex4(&message.text[n], file_code(where.file_name()));
    n += 4;
    message.text[n++] = ':';
    put_hex4(&message.text[n], static_cast<std::uint16_t>(where.line()));
    n += 4;
    message.text[n++] = '.';
    message.text[n++] = '\r';
    message.text[n++] = '\n';
    return message;
}

void exit(std::uint8_t code) { host::exit_process(code); }

void stop_with_error(std::uint8_t error, std::source_location where) {
    host::write_stdout(runtime_error_message(error, where).view());
    host::exit_process(error);
}

}  // namespace run_end
