#pragma once
// The controlling terminal itself: opening it, its modes, writing to it, its size, and giving it
// back on the way out. The way out is safe to take from a signal handler.
#include <atomic>
#include <cstdint>
#include <string_view>
#include <sys/types.h>

#include "base/short_string.hpp"

namespace tty_device {

// Ended with when the terminal has gone away (closed window, dropped line): as if hung up.
inline constexpr int exit_code_terminal_gone = 128 + 1;

// Opens /dev/tty, or says on standard error that there is none, or why it could not be opened
// (too many open files, say), and ends the process with 1.
void open_or_exit();

// True when the process's group is the terminal's foreground job (or the terminal has no job
// control): only then may it read the terminal and set its modes.
bool in_foreground();

// Reading never blocks: a read with nothing there fails with EAGAIN. The descriptor is for
// waiting on; read_some reads it, as read(2) does.
int input_fd();
ssize_t read_some(std::uint8_t* into, std::size_t bytes);

// Raw input with ISIG kept for Ctrl+C alone (no quit, no suspend); no output processing. Pending
// input is kept: keys typed before the program started are read like any other.
void enter_raw_mode();

// Puts the raw modes back after the process was stopped and continued; the user's own modes,
// kept from the start, are not touched.
void reenter_raw_mode();

struct Size {
    int columns = 0;
    int rows = 0;
};
Size size();

// Writes all of `bytes` at once; a terminal that went away ends the process.
void write_all(std::string_view bytes);

// What giving the terminal back sends, kept up to date by the host. The strings are set once at
// start-up; the cursor position follows every present.
struct Farewell {
    ShortString<64> reset_attributes{};
    ShortString<128> restore_modes{};  // the cursor visible
    std::atomic<int> column{0};        // where the cursor is left; 0: where it is
    std::atomic<int> row{0};
    std::atomic<bool> underline{false};   // the cursor's shape was changed and is to be undone
    std::atomic<bool> region_set{false};  // a scroll region may confine the terminal: reset it first
    ShortString<32> normal_shape{};
};
Farewell& farewell();

// Who gives the terminal back: from a signal handler the write does not block and first cancels
// any half-sent sequence.
enum class Caller : std::uint8_t { program, signal_handler };

// Sends the farewell and restores the terminal's modes.
void give_back(Caller caller);

// Gives the terminal back and ends the process with `code`; no signal handler runs any more
// once this has begun, so the terminal is given back once.
[[noreturn]] void give_back_and_exit(int code, Caller caller);

// The terminal went away under us: give back what can be given and end.
[[noreturn]] void terminal_gone();

}  // namespace tty_device
