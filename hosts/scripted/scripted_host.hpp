#pragma once
// The scripted host: keystrokes at virtual times, a virtual clock that a pause advances at no cost,
// every present recorded as a frame, and the program's end handed back to the test.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.hpp"
#include "console/key_codes.hpp"
#include "console/screen.hpp"

namespace scripted {

using host::Micros;

inline constexpr Micros ms(std::uint64_t milliseconds) { return milliseconds * 1000; }

struct Frame {
    Micros time;
    screen::ScreenImage grid;
    screen::Cursor cursor;
};

// Thrown by host::exit_process.
struct ProgramExit {
    std::uint8_t code;
};
// Thrown when the program waits for a key that the script does not have.
struct ScriptExhausted {};

// A fresh host: clock at 0, no keys, no frames, no output.
void reset();

// Keys, each arriving at a virtual time (keys at 0 were typed before the program started).
void key(Micros at, std::uint8_t code);             // a key with a character
void extended_key(Micros at, std::uint8_t second);  // a key without one: 0, then its code
void ctrl_break(Micros at);
// Something done to the world outside the program (a file removed, say) once the virtual clock
// reaches `at`, in order with the keys: the program notices it at its next look for input.
void action(Micros at, std::function<void()> what);

// The first timed wake-up due at or after `from` comes `by` late, as on a busy machine.
void late_wake(Micros from, Micros by);

// Named keys, as the PC keyboard gives them.
using key_codes::down;
using key_codes::end;
using key_codes::enter;
using key_codes::esc;
using key_codes::f1;
using key_codes::home;
using key_codes::page_down;
using key_codes::page_up;
using key_codes::up;

// A look at the program from outside while it runs: called at every present, each time the
// program blocks until a key comes (right after the present that shows what it waits on), and
// each time the console looks for keys that have arrived (so after every keystroke it queued).
// The observer reads the console and the program's state directly; it may throw to end the run.
enum class Moment : std::uint8_t { present, key_wait, key_poll };
void observe(std::function<void(Moment)> observer);

// A copy of the grid is kept at every present; from this call until the next reset only the
// count is, for runs long enough to fill memory with frames.
void count_frames_only();
const std::vector<Frame>& frames();
std::size_t present_count();
std::string_view standard_output();
Micros now();
int bells();

}  // namespace scripted
