#pragma once
// The run's end: the state that decides how a run stops (the pending file error, a Ctrl+Break
// the user gave) and the two ways out, a plain exit and a runtime error. It sits below the
// console and the file layer, so both can reach it; what the screen shows before the end is the
// console's business, which presents the grid before it calls these.
#include <array>
#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string_view>

#include "run_end/error_numbers.hpp"

namespace run_end {

// No pending file error and no break: the state of a freshly loaded program.
void reset_state();

// The last failed file operation's error number; 0 when none. Set only by the file layer.
void set_io_error(std::uint8_t error);
std::uint8_t pending_io_error();

// Ctrl+Break: noted from the host (true when it had one since the last look), acted on by the
// console, which clears it as it does.
bool note_break();
bool break_requested();
void clear_break();

// "Runtime error NNN at SSSS:OOOO." CR LF: the location is a fixed four-digit pair for each place
// that raises it, the file's name folded to 16 bits, then the line.
struct RuntimeErrorMessage {
    std::array<char, 33> text{};
    std::string_view view() const { return {text.data(), text.size()}; }
};
RuntimeErrorMessage runtime_error_message(std::uint8_t error, std::source_location where);

// Ends the process with `code`; the host gives the user's terminal back.
[[noreturn]] void exit(std::uint8_t code);
// Writes the runtime error message to standard output, then ends the process with the error.
[[noreturn]] void stop_with_error(std::uint8_t error, std::source_location where);

}  // namespace run_end
