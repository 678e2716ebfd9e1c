#pragma once
// The text console: one 80x25 cell grid, a cursor, the colour for console output, the keyboard
// queue, pauses, and the ways the run ends. Direct operations store cells and touch neither the
// cursor nor the colour; console operations write at the cursor in `text_attribute`, wrap after
// column 80 and scroll after row 25.
#include <cstdint>
#include <source_location>
#include <string_view>

#include "base/real.hpp"
#include "console/key_ring.hpp"
#include "console/screen.hpp"

namespace console {

// Sets the console up as the program starts: whole-screen window, no pending key, break or file
// error (the run's end's state starts afresh too), and `text_attribute` from the start-up
// attribute with its blink bit cleared (there is no screen to inherit one from here, so light grey
// on black). The grid and cursor stay as they are.
inline constexpr std::uint8_t start_up_attribute = 0x07;
void start(std::uint8_t start_attribute = start_up_attribute);
// Everything back to the state of a freshly loaded program (grid zero, cursor 1,1 at its start-up
// shape); for running the program more than once in one process.
void reset_state();

// Direct screen operations.
void put_screen(const screen::ScreenImage& image);
void clear_screen_memory();
void put_text_at(std::uint8_t column, std::uint8_t row, std::uint8_t attribute, std::string_view text);
// Copies cell bytes into screen memory from a byte offset on, as one block; nothing past the
// screen is written.
void put_cells(std::size_t offset, const std::uint8_t* cells, std::size_t byte_count);

// Cursor.
void move_cursor(std::int8_t column, std::int8_t row);
void hide_cursor();
void show_cursor();

// Console output.
void set_text_colour(std::uint8_t colour);
void write_text(std::string_view text);
void write_char(std::uint8_t character);
void write_number(std::int32_t value, std::int16_t width);
void write_real(real::Real value, std::int16_t width, std::int16_t decimals);
void write_line();
void write_centered_line(std::string_view text, std::uint8_t row);
void clear_window();

// Keyboard.
std::uint8_t read_key();
bool key_waiting();
void flush_keys();
// Presents the grid and blocks until input may have arrived; for loops that wait on key_waiting.
void wait_for_input();

// Timing and the end of the run. A pause that follows another with nothing but drawing between
// them ends its length after the other's deadline, so a run of them keeps the clock's pace
// (pause_deadlines.hpp); any other pause ends its length after its call.
void delay_ms(std::uint16_t milliseconds);
[[noreturn]] void end_program(std::uint8_t exit_code);
// Ends the run through stop_with_error when a file error is pending (run_end/run_end.hpp). The
// location printed in the message is fixed for each place that checks.
void check_io(std::source_location where = std::source_location::current());
// Shows the grid, then ends the run with the runtime error message (run_end/run_end.hpp).
[[noreturn]] void stop_with_error(std::uint8_t error, std::source_location where = std::source_location::current());

// Ends the run as a Ctrl+Break does when the user gave one (^C at the cursor, exit code 255);
// otherwise nothing. Every console write and read_key ends with it, and the file layer calls it
// before each of its host calls, as DOS notices a Ctrl+C during a call of its own.
void act_on_break();

// Shows the grid now; the console does this itself before every pause and every wait for a key.
void present();

// Read-only views for the program's own drawing code and for tests.
const screen::ScreenImage& grid();
screen::Cursor cursor();
std::uint8_t text_attribute();
int queued_keys();
inline constexpr int key_queue_capacity = key_ring::capacity;

}  // namespace console
