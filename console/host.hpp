#pragma once
// The one door between the system and the world outside it (files apart). Three implementations
// exist, chosen at link time: the terminal host in hosts/terminal/ for Zud-04.Exe, the web host
// in hosts/web/ for the browser page, and the scripted host in hosts/scripted/ for the tests,
// the tools, the benches and the fuzzers (virtual clock, scripted keys, recorded frames).
#include <cstdint>
#include <string_view>

#include "console/key_codes.hpp"
#include "console/screen.hpp"

namespace host {

// Microseconds on a monotonic clock.
using Micros = std::uint64_t;
inline constexpr Micros forever = UINT64_MAX;

struct Input {
    enum Kind : std::uint8_t { nothing, keystroke } kind = nothing;
    key_codes::KeyStroke key{};
};

// Prepares the outside world before the program's first step (the terminal host takes over the
// controlling terminal here, or says why it cannot and ends the process).
void start();

// Shows the grid and the cursor; a host sends only what changed since the last present.
void present(const screen::ScreenImage& grid, const screen::Cursor& cursor);

// The next decoded input that has already arrived; never waits.
Input poll_input();

// True once for each Ctrl+Break (Ctrl+C) the user gave since the last call.
bool take_break();

// Whether a wait also ends when input (a key or a Ctrl+Break) may have arrived.
enum class Wake : std::uint8_t { at_deadline, on_input };

// Blocks until the monotonic clock reaches `deadline`, or, with Wake::on_input, until input may
// have arrived, whichever is first. Never returns before the deadline without a reason.
void wait_until(Micros deadline, Wake wake);

Micros now();

void bell();

// Writes to standard output: only the runtime error message goes there.
void write_stdout(std::string_view text);

// Ends the process. The host gives the user's terminal back; the console state stays as it is.
[[noreturn]] void exit_process(std::uint8_t code);

}  // namespace host
