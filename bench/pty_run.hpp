#pragma once
// A program run in a pseudo-terminal the way a user's terminal runs it (started as the end-to-end
// tests start the reader, tests/pty), with every byte it writes kept together with the moment it
// arrived. Keys go in as the terminal sends them; a terminal emulator follows the output, so the
// bench can tell what is on the screen.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/terminal_keys.hpp"
#include "tests/pty/pty_process.hpp"
#include "tests/vterm/emulator.hpp"

namespace bench {

// Microseconds on the monotonic clock, the one the reader paces itself by.
using Micros = std::int64_t;
Micros now();
inline constexpr Micros ms(std::int64_t milliseconds) { return milliseconds * 1000; }

// Bytes up to `end` of the output had arrived by `at`.
struct Arrival {
    Micros at;
    std::size_t end;
};

struct PtyRun {
    pid_t pid = -1;
    int master = -1;
    Micros launched = 0;  // just before the fork
    std::string output;
    std::vector<Arrival> arrivals;
    std::unique_ptr<vterm::Emulator> screen;
    int exit_code = -1;  // its exit code, or 128 + the signal that ended it, once it ended
};

// Starts the program; throws when there is no pseudo-terminal to be had.
// Starts `start` (its directory, argv, TERM and size) with no user's settings or history files.
void start(PtyRun& run, pty::Start start);

// Records output until `until`, or until `done` holds after some output arrived. True when done.
bool record_until(PtyRun& run, Micros until, const std::function<bool()>& done = {});

// Records until no byte came for `quiet` (true) or `limit` passed first (false).
bool record_until_quiet(PtyRun& run, Micros quiet, Micros limit);

void send(PtyRun& run, std::string_view bytes);

// The cursor-key mode the program last set (DECCKM), which changes what the arrow keys, Home and
// End send.
CursorKeys cursor_keys(const PtyRun& run);

// Waits up to `limit` for the program to end, then kills it; returns its exit code.
int finish(PtyRun& run, Micros limit);

// What one key cost: when it was sent, when the first and the last byte of the answer came, and
// how many bytes there were.
struct Answer {
    Micros sent = 0;
    Micros first = 0;
    Micros last = 0;
    std::size_t bytes = 0;
};

// Sends a key and records the answer until the program has been quiet for `quiet`.
Answer press(PtyRun& run, std::string_view key, Micros quiet);

}  // namespace bench
