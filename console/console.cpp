// The console's state and every operation on it. All of it is fixed-size module state: the grid
// lives here, and the host only ever sees it through host::present.
#include "console/console.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "console/host.hpp"
#include "console/key_ring.hpp"
#include "console/pause_deadlines.hpp"
#include "console/teletype.hpp"
#include "base/real_format.hpp"
#include "run_end/run_end.hpp"

namespace console {
namespace {

using screen::Cursor;
using screen::CursorShape;
using screen::ScreenImage;

constexpr int max_cursor_row = 28;

struct State {
    ScreenImage grid{};
    Cursor cursor{};
    std::uint8_t text_attribute = start_up_attribute;
    key_ring::KeyRing keys{};  // the keyboard queue
    std::uint8_t pending_second_code = 0;
    pause_deadlines::Run pauses{};  // the run of pauses the next one may carry on
};

State state;

// Pulls whatever the host has decoded into the queue; a Ctrl+Break empties the queue and leaves
// the keystroke 0/0 in it.
void note_break() {
    if (run_end::note_break()) {
        key_ring::clear(state.keys);
        key_ring::push(state.keys, key_codes::KeyStroke{0, 0});
    }
}

void take_host_input() {
    note_break();
    for (host::Input input = host::poll_input(); input.kind == host::Input::keystroke; input = host::poll_input()) {
        key_ring::push(state.keys, input.key);  // a full queue drops it, as the PC's
    }
}

// One byte of console output by the output rules; no break test, no silence test.
void store_console_byte(std::uint8_t c) {
    const teletype::Pen pen{teletype::Colours::pen, state.text_attribute};
    if (teletype::put(state.grid, state.cursor, c, pen) == teletype::Effect::bell) host::bell();
}

[[noreturn]] void end_with_break() {
    run_end::clear_break();
    key_ring::clear(state.keys);
    // ^C is written even while a file error silences console output.
    for (const char c : std::string_view("^C\r\n")) {
        store_console_byte(static_cast<std::uint8_t>(c));
    }
    end_program(run_end::errors::break_exit_code);
}

}  // namespace

// The test that ends every console write and every read_key.
void act_on_break() {
    note_break();
    if (run_end::break_requested()) end_with_break();
}

namespace {

void write_bytes(std::string_view text) {
    if (run_end::pending_io_error() == 0) {
        for (const char c : text) store_console_byte(static_cast<std::uint8_t>(c));
    }
    act_on_break();
}

}  // namespace

void start(std::uint8_t start_attribute) {
    state.text_attribute = static_cast<std::uint8_t>(start_attribute & 0x7F);
    key_ring::clear(state.keys);
    state.pending_second_code = 0;
    run_end::reset_state();
}

void reset_state() { state = State{}; }

void put_screen(const ScreenImage& image) { state.grid = image; }

void clear_screen_memory() { state.grid.fill(0); }

void put_text_at(std::uint8_t column, std::uint8_t row, std::uint8_t attribute, std::string_view text) {
    // Column and row are taken less one as unsigned bytes: nothing is clamped.
    const std::size_t start = (static_cast<std::size_t>(static_cast<std::uint8_t>(row - 1)) * screen::columns +
                               static_cast<std::uint8_t>(column - 1)) *
                              2;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t at = start + 2 * i;
        if (at >= screen::image_bytes) break;  // cells past the screen are not written
        state.grid[at] = static_cast<std::uint8_t>(text[i]);
        state.grid[at + 1] = attribute;
    }
}

void put_cells(std::size_t offset, const std::uint8_t* cells, std::size_t byte_count) {
    if (offset >= screen::image_bytes) return;
    byte_count = std::min(byte_count, screen::image_bytes - offset);
    std::memcpy(state.grid.data() + offset, cells, byte_count);
}

void move_cursor(std::int8_t column, std::int8_t row) {
    state.cursor.column = std::clamp<int>(column, 1, screen::columns);
    state.cursor.row = std::clamp<int>(row, 1, max_cursor_row);
}

void hide_cursor() { state.cursor.shape = CursorShape::hidden; }

void show_cursor() { state.cursor.shape = CursorShape::underline; }

void set_text_colour(std::uint8_t colour) {
    if ((colour & 0xF0) != 0) colour = static_cast<std::uint8_t>((colour & 0x0F) | 0x80);
    state.text_attribute = static_cast<std::uint8_t>((state.text_attribute & 0x70) | colour);
}

void write_text(std::string_view text) { write_bytes(text); }

void write_char(std::uint8_t character) {
    const char c = static_cast<char>(character);
    write_bytes(std::string_view(&c, 1));
}

void write_number(std::int32_t value, std::int16_t width) {
    std::array<char, 16> digits{};
    std::size_t n = 0;
    std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[n++] = '-';
    std::array<char, 300> text{};
    std::size_t length = 0;
    for (int pad = width - static_cast<int>(n); pad > 0 && length < 255; --pad) text[length++] = ' ';
    while (n > 0) text[length++] = digits[--n];
    write_bytes(std::string_view(text.data(), length));
}

void write_real(real::Real value, std::int16_t width, std::int16_t decimals) {
    const ShortString<255> text = real::format(value, width, decimals);
    write_bytes(text.view());
}

void write_line() { write_bytes("\r\n"); }

void write_centered_line(std::string_view text, std::uint8_t row) {
    if (text.size() > 255) text = text.substr(0, 255);
    const auto column = static_cast<std::int16_t>(41 - static_cast<std::int16_t>(text.size() / 2));
    move_cursor(static_cast<std::int8_t>(column), static_cast<std::int8_t>(row));
    write_text(text);
    write_line();
}

void clear_window() {
    for (std::size_t at = 0; at < screen::image_bytes; at += 2) {
        state.grid[at] = ' ';
        state.grid[at + 1] = state.text_attribute;
    }
    state.cursor.column = 1;
    state.cursor.row = 1;
}

std::uint8_t read_key() {
    std::uint8_t result = 0;
    if (state.pending_second_code != 0) {
        result = state.pending_second_code;
        state.pending_second_code = 0;
    } else {
        take_host_input();
        while (key_ring::empty(state.keys)) {
            wait_for_input();
            take_host_input();
        }
        const key_codes::KeyStroke key = key_ring::pop(state.keys);
        if (key.code != 0) {
            result = key.code;
        } else if (key.scan_code != 0) {
            result = 0;
            state.pending_second_code = key.scan_code;
        } else {
            result = 3;
        }
    }
    act_on_break();
    return result;
}

bool key_waiting() {
    take_host_input();
    return state.pending_second_code != 0 || !key_ring::empty(state.keys);
}

void flush_keys() {
    take_host_input();
    key_ring::clear(state.keys);
}

void wait_for_input() {
    pause_deadlines::end_run(state.pauses);
    present();
    host::wait_until(host::forever, host::Wake::on_input);
}

void delay_ms(std::uint16_t milliseconds) {
    if (milliseconds == 0) return;
    // Timed before the present, so that the present's time is part of the pause, not added to it.
    const host::Micros deadline =
        pause_deadlines::next_deadline(state.pauses, host::now(), static_cast<host::Micros>(milliseconds) * 1000);
    present();
    host::wait_until(deadline, host::Wake::at_deadline);
}

void end_program(std::uint8_t exit_code) {
    present();
    run_end::exit(exit_code);
}

void check_io(std::source_location where) {
    if (run_end::pending_io_error() != 0) stop_with_error(run_end::pending_io_error(), where);
}

void stop_with_error(std::uint8_t error, std::source_location where) {
    present();
    run_end::stop_with_error(error, where);
}

void present() { host::present(state.grid, state.cursor); }

const ScreenImage& grid() { return state.grid; }
screen::Cursor cursor() { return state.cursor; }
std::uint8_t text_attribute() { return state.text_attribute; }
int queued_keys() { return state.keys.count; }

}  // namespace console
