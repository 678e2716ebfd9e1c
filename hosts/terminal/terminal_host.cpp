// host.hpp for Zud-04.Exe: the grid on the controlling terminal, keys from it, pauses on the
// monotonic clock. The console does the rest; this file only presents, decodes, sleeps and keeps
// the terminal in order.
#include "console/host.hpp"

#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <ctime>

#include "console/key_ring.hpp"
#include "hosts/terminal/frame_encoder.hpp"
#include "hosts/terminal/key_decoder.hpp"
#include "hosts/terminal/pause_pacing.hpp"
#include "hosts/terminal/signals.hpp"
#include "hosts/terminal/terminfo_caps.hpp"
#include "hosts/terminal/tty_device.hpp"
#include "hosts/terminal/window_size.hpp"

namespace host {
namespace {

struct State {
    terminfo_caps::Capabilities caps{};
    key_decoder::Decoder decoder{};
    key_ring::KeyRing keys{};             // decoded, not yet taken by the console
    bool read_for_this_pull = false;      // the terminal was read since the console last found no key
    bool input_left_waiting = false;      // the last read stopped at its bound with more to come
    std::atomic<bool> break_byte{false};  // a Ctrl+C that came as a byte, not as a signal

    frame_encoder::Shown shown{};
    frame_encoder::Output output{};
    screen::ScreenImage last_grid{};
    screen::Cursor last_cursor{};
    bool have_frame = false;

    pause_pacing::Lateness lateness{};  // how late the kernel's timed wake-ups have come
    Micros interrupt_looked_at = 0;     // when a blocked SIGINT, or SIGWINCH, was last looked for
    Micros resize_looked_at = 0;

    bool held = false;             // the terminal is in the reader's modes (given back while stopped)
    window_size::Window window{};  // as last read; the capabilities above never change with it
    bool clear_first = true;       // the next frame starts from a cleared screen
    bool notice_shown = false;     // the too-small notice is on the terminal
};

State state;

// ---- the way out's record (tty_device::Farewell): written only here -------------------------------
// A signal may give the terminal back at any moment, so the record always tells what the terminal
// shows: what to send to undo the reader's modes, whether a scroll region may confine it, and
// where to leave the cursor.

void farewell_at_start(const terminfo_caps::Capabilities& caps) {
    tty_device::Farewell& farewell = tty_device::farewell();
    farewell.reset_attributes.assign(caps.reset_attributes.view());
    farewell.normal_shape.assign(caps.terminal.normal_shape.view());
    // The cursor comes back visible on every way out, even where the program left it hidden. The
    // keypad and cursor keys stay in the mode the user had them in: the key decoder knows both
    // forms of every key, so nothing is switched that a kill beyond catching would leave switched.
    farewell.restore_modes.assign(caps.terminal.show_cursor.view());
}

// A frame that scrolls sets a region and the whole screen again; a signal that cuts its write
// short may leave the region set. Marked before the bytes go, cleared only after: a signal in
// between resets it needlessly, never leaves the shell inside a region.
void farewell_before_frame(bool region_may_be_set) {
    if (region_may_be_set) tty_device::farewell().region_set = true;
}

void farewell_after_frame(bool region_set, const screen::Cursor& cursor, bool underline) {
    tty_device::Farewell& farewell = tty_device::farewell();
    if (!region_set) farewell.region_set = false;
    farewell.column = cursor.column;
    farewell.row = cursor.row;
    farewell.underline = underline;
}

// Text other than the grid went out from the whole screen's region on: the prompt follows it,
// where the terminal's cursor stands.
void farewell_after_text() {
    tty_device::Farewell& farewell = tty_device::farewell();
    farewell.region_set = false;
    farewell.column = 0;
    farewell.row = 0;
}

// ---- input --------------------------------------------------------------------------------------

void collect(const key_decoder::Keys& keys) {
    for (std::size_t i = 0; i < keys.count; ++i) {
        const key_codes::KeyStroke key = keys.keys[i];
        if (key.code == key_codes::ctrl_c && key.scan_code == 0) {  // where the terminal did not make it a signal
            state.break_byte = true;
            continue;
        }
        key_ring::push(state.keys, key);  // dropped when full, as the PC's keyboard drops it
    }
}

// Reads what the terminal has sent so far, in small chunks. All of it is read, so that a sequence
// is never split between what was read and what was left waiting; only a flood is cut off after
// a bound, so that it cannot hold the program captive. Keys past the queue's 15 are dropped, as
// the PC's keyboard drops them.
void read_terminal() {
    constexpr int max_chunks = 256;
    std::array<std::uint8_t, 64> chunk{};
    // What was left at the bound had arrived with what was read before it.
    if (state.input_left_waiting) key_decoder::bytes_were_waiting(state.decoder, now());
    state.input_left_waiting = true;
    for (int chunks = 0; chunks < max_chunks; ++chunks) {
        const ssize_t n = tty_device::read_some(chunk.data(), chunk.size());
        if (n > 0) {
            const Micros at = now();
            for (ssize_t i = 0; i < n; ++i)
                collect(key_decoder::feed(state.decoder, chunk[static_cast<std::size_t>(i)], at));
            if (static_cast<std::size_t>(n) < chunk.size()) {
                state.input_left_waiting = false;
                return;
            }
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            state.input_left_waiting = false;
            return;
        } else if (n < 0 && errno == EIO && !tty_device::in_foreground()) {
            // Put in the background while running: the read is refused as to any background
            // job, which then waits stopped until it is in front again.
            state.input_left_waiting = false;
            signals::ask_stop();
            return;
        } else {
            tty_device::terminal_gone();
        }
    }
}

// Looking for a blocked signal is a system call, and the console asks before each write it makes
// (some 40,000 while the progress bar runs) and each present: outside the waits, which look every
// time, the host looks at most once a millisecond, as if the signal had come that much later.
constexpr Micros signal_look_interval = 1000;

bool time_to_look(Micros& looked_at) {
    const Micros t = now();
    if (t - looked_at < signal_look_interval) return false;
    looked_at = t;
    return true;
}

// Completes a lone Esc whose time is up, unless the bytes that may follow it are still unread.
void expire_pending() {
    if (!state.input_left_waiting) collect(key_decoder::expire(state.decoder, now()));
}

bool input_ready() { return !key_ring::empty(state.keys) || state.break_byte.load() || signals::interrupt_waiting(); }

// ---- output -------------------------------------------------------------------------------------

void send(const frame_encoder::Output& out) {
    if (out.size > 0) tty_device::write_all(out.view());
}

void append_number(frame_encoder::Output& out, int n) { frame_encoder::append(out, frame_encoder::decimal(n).view()); }

void show_notice(const tty_device::Size& size) {
    frame_encoder::Output& out = state.output;
    out.size = 0;
    frame_encoder::append(out, state.caps.reset_attributes.view());
    if (state.caps.terminal.scroll_region) frame_encoder::append(out, frame_encoder::full_region);
    frame_encoder::append(out, state.caps.clear.view());
    frame_encoder::append(out, state.caps.terminal.hide_cursor.view());
    frame_encoder::append(out, "Zud-04 needs a terminal of at least 80 columns and 25 rows.\r\n");
    frame_encoder::append(out, "This one has ");
    append_number(out, size.columns);
    frame_encoder::append(out, " columns and ");
    append_number(out, size.rows);
    frame_encoder::append(out, " rows: please make it larger.\r\n");
    send(out);
    frame_encoder::forget(state.shown);
    state.notice_shown = true;
    // Should the program end now, the prompt follows the notice rather than landing inside it.
    farewell_after_text();
}

// The terminal's size decides between the picture and the notice; after any change the picture
// is sent whole again, on a cleared screen, since terminals rearrange what they show.
void check_size() {
    const tty_device::Size size = tty_device::size();
    state.window = window_size::Window{size.columns, size.rows};
    state.clear_first = true;
    state.notice_shown = false;
    frame_encoder::forget(state.shown);
}

void draw() {
    if (!state.held) return;  // stopping: the terminal is the shell's
    if (!window_size::fits(state.window)) {
        if (!state.notice_shown) show_notice(tty_device::size());
        return;
    }
    frame_encoder::Output& out = state.output;
    out.size = 0;
    if (state.clear_first) {
        frame_encoder::append(out, state.caps.reset_attributes.view());
        frame_encoder::append(out, state.caps.clear.view());
        frame_encoder::forget(state.shown);
        state.clear_first = false;
    }
    const bool narrows =
        frame_encoder::encode(state.caps.terminal, state.window, state.shown, state.last_grid, state.last_cursor, out);
    const bool region_left = frame_encoder::region_set(state.shown);
    farewell_before_frame(narrows || region_left);
    send(out);
    farewell_after_frame(region_left, state.last_cursor, state.shown.cursor == frame_encoder::ShownCursor::underline);
}

void handle_resize() {
    if (!signals::take_resize()) return;
    check_size();
    if (state.have_frame) draw();
}

// Raw mode and the whole picture again, after a stop: whatever the shell did with the terminal
// meanwhile, the screen is redrawn from a cleared one.
void take_terminal_again() {
    tty_device::reenter_raw_mode();
    state.held = true;
    (void)signals::take_resize();  // the size is read afresh here in any case
    check_size();
    if (state.have_frame) draw();
}

// A stop asked from outside hands the terminal to whoever takes it meanwhile (the user's shell)
// in the state the user gave it; a continue takes it again. A stop that could not be caught
// (SIGSTOP) leaves the terminal as it was, and its continue takes it again all the same.
// Continued in the background (the shell's bg), the reader waits stopped until it is in front
// again, as a job that reads its terminal does, rather than take the terminal from the shell.
void handle_stop_and_continue() {
    for (;;) {
        if (signals::stop_requested()) {
            if (state.held) tty_device::give_back(tty_device::Caller::program);
            state.held = false;
            signals::stop_unless_continued();
        }
        if (!signals::take_continue()) return;
        if (tty_device::in_foreground()) {
            take_terminal_again();
            return;
        }
        signals::ask_stop();
    }
}

// Standard output is this very terminal when it is our controlling terminal.
bool stdout_is_the_terminal() { return ::isatty(1) != 0 && ::tcgetsid(1) == ::getsid(0); }

}  // namespace

void start() {
    tty_device::open_or_exit();
    state.caps = terminfo_caps::read(nullptr);
    terminfo_caps::teach(state.caps, state.decoder);

    farewell_at_start(state.caps);

    signals::install();
    // Started in the background, the reader waits stopped until it is brought to the front, as
    // any program that sets up its terminal does, instead of changing the modes under the shell.
    while (!tty_device::in_foreground()) {
        signals::ask_stop();
        signals::stop_unless_continued();
        (void)signals::take_continue();
    }
    tty_device::enter_raw_mode();
    state.held = true;
    // A pause of 5 ms must not stretch: the kernel may otherwise defer the wake-up by 50 us.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

    check_size();
    frame_encoder::Output& out = state.output;
    out.size = 0;
    frame_encoder::append(out, state.caps.reset_attributes.view());
    frame_encoder::append(out, state.caps.clear.view());
    send(out);
    state.clear_first = false;
}

void present(const screen::ScreenImage& grid, const screen::Cursor& cursor) {
    state.last_grid = grid;
    state.last_cursor = cursor;
    state.have_frame = true;
    if (time_to_look(state.resize_looked_at) && signals::take_resize()) check_size();
    draw();
}

Input poll_input() {
    // The console pulls until nothing is left; one read of the terminal per pull keeps that
    // finite however fast the keys come.
    if (key_ring::empty(state.keys) && !state.read_for_this_pull) {
        read_terminal();
        expire_pending();
        state.read_for_this_pull = true;
    }
    if (key_ring::empty(state.keys)) {
        state.read_for_this_pull = false;
        return Input{};
    }
    return Input{Input::keystroke, key_ring::pop(state.keys)};
}

bool take_break() {
    const bool from_byte = state.break_byte.exchange(false);
    // A Ctrl+C caught while waiting has set the flag already; a blocked one is looked for.
    const bool from_signal =
        (signals::interrupt_waiting() || time_to_look(state.interrupt_looked_at)) && signals::take_interrupt();
    return from_byte || from_signal;
}

void wait_until(Micros deadline, Wake wake) {
    const bool wake_on_input = wake == Wake::on_input;
    for (;;) {
        if (wake_on_input && input_ready()) return;
        handle_stop_and_continue();
        handle_resize();
        const Micros t = now();
        if (t >= deadline) return;
        // Input is read as it comes even during a pause, so that each key's bytes are timed
        // as they arrive; a lone Esc is only completed when someone waits for keys.
        Micros until = deadline;
        if (wake_on_input) until = std::min(until, key_decoder::expiry_time(state.decoder));
        const bool pause = !wake_on_input && deadline != forever;
        if (pause) {
            // The last stretch of a pause is spent watching the clock (pause_pacing.hpp).
            const Micros margin = pause_pacing::sleep_margin(state.lateness);
            if (deadline - t <= margin) {
                while (now() < deadline) {
                }
                return;
            }
            until = deadline - margin;
        }
        timespec timeout{};
        if (until != forever) {
            const Micros left = until > t ? until - t : 0;
            timeout.tv_sec = static_cast<time_t>(left / 1'000'000);
            timeout.tv_nsec = static_cast<long>(left % 1'000'000) * 1000;
        }
        pollfd terminal{tty_device::input_fd(), POLLIN, 0};
        const int ready = ::ppoll(&terminal, 1, until == forever ? nullptr : &timeout, &signals::wait_mask());
        if (pause && ready == 0) pause_pacing::note_wake(state.lateness, until, now());
        if (ready > 0) {
            if ((terminal.revents & POLLIN) != 0) {
                read_terminal();
            } else {
                tty_device::terminal_gone();  // hung up: nothing will ever come again
            }
        }
        expire_pending();
    }
}

Micros now() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<Micros>(t.tv_sec) * 1'000'000 + static_cast<Micros>(t.tv_nsec) / 1000;
}

void bell() { tty_device::write_all("\a"); }

void write_stdout(std::string_view text) {
    if (stdout_is_the_terminal() && window_size::fits(state.window)) {
        // The message appears at the system's cursor, as DOS would print it; the prompt then
        // follows the message, so the way out leaves the cursor where the message put it.
        frame_encoder::Output& out = state.output;
        out.size = 0;
        frame_encoder::append(out, state.caps.reset_attributes.view());
        if (tty_device::farewell().region_set.load()) frame_encoder::append(out, frame_encoder::full_region);
        if (state.last_cursor.row <= screen::rows) {
            frame_encoder::append(out, frame_encoder::move_to(state.last_cursor.column, state.last_cursor.row).view());
        }
        send(out);
        frame_encoder::forget(state.shown);
        farewell_after_text();
    }
    while (!text.empty()) {
        const ssize_t n = ::write(1, text.data(), text.size());
        if (n > 0) {
            text.remove_prefix(static_cast<std::size_t>(n));
        } else if (!(n < 0 && errno == EINTR)) {
            return;  // nobody is reading it any more; the exit code still tells
        }
    }
}

void exit_process(std::uint8_t code) { tty_device::give_back_and_exit(code, tty_device::Caller::program); }

}  // namespace host
