#pragma once
// Runs the real Zud-04.Exe in a pseudo-terminal, as a user's terminal would: in a fresh directory
// holding a copy of it, with a chosen TERM and window size, its output shown by a terminal
// emulator. Keys are sent as the terminal sends them; the pty's modes can be compared before
// and after, and the process watched from outside (what it waits in, its memory, its stops).
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/picture.hpp"
#include "tests/vterm/emulator.hpp"

namespace e2e {

using std::chrono::milliseconds;

// Where the program's standard output goes: the terminal itself, a pipe the test reads, or a
// pipe nobody reads any more (a write to it fails with EPIPE, or SIGPIPE where not ignored).
enum class StandardOutput { terminal, pipe, closed_pipe };

// The terminal emulator the reader runs in. libvterm and xterm.js are fed the bytes of the test's
// own pseudo-terminal; tmux (a detached server on a socket of the test's own) and GNU screen
// (attached to the test's pseudo-terminal, which follows its display) give the reader a
// pseudo-terminal of their own and are asked what their window shows.
enum class EmulatorKind { libvterm, tmux, screen, xterm_js };

const char* name_of(EmulatorKind kind);

struct Launch {
    EmulatorKind emulator = EmulatorKind::libvterm;
    std::string term = "xterm-256color";  // the reader's TERM
    int columns = 80;
    int rows = 25;
    StandardOutput standard_output = StandardOutput::terminal;
    // SIGHUP blocked from the start: a closed terminal then shows only in failing reads and writes.
    bool hangup_blocked = false;
    std::string typed_ahead;  // in the terminal's input before the program starts
};

class PtySession {
public:
    explicit PtySession(const Launch& launch);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Sends keys; while the program does not take them, its output is shown meanwhile. Inside tmux
    // each byte goes in as a key of its own (send-keys -H), which tmux passes on as that byte.
    void send(std::string_view bytes);
    // Writes what the pty takes now without waiting; the count of bytes it took.
    std::size_t send_some(std::string_view bytes);
    // Shows whatever output has arrived, waiting up to `wait` for the first of it.
    void show_output(milliseconds wait) { pump(wait); }
    [[nodiscard]] pid_t pid() const { return program; }
    // Shows the program's output until `done` holds; false when `timeout` passed first.
    bool wait_for(const std::function<bool()>& done, milliseconds timeout);
    // Shows the program's output for `how_long`.
    void show_for(milliseconds how_long);
    // Waits for the program to end: its exit code, 128 + the signal that killed it, or -1 on timeout.
    // In tmux, screen and xterm.js it then waits for the emulator's picture to settle.
    int wait_exit(milliseconds timeout);
    // When wait_exit saw the program ended.
    [[nodiscard]] std::chrono::steady_clock::time_point exit_seen_at() const { return exit_seen; }
    void resize(int columns, int rows);
    void signal(int signal_number);
    // Closes the terminal's master side, as a closed window or a dropped line does.
    void close_terminal();

    // The program waits for a key: blocked in ppoll without a timeout.
    [[nodiscard]] bool waiting_for_key() const;
    // The program blocks in write(2): the terminal does not take its output.
    [[nodiscard]] bool blocked_writing() const;
    // The program is stopped (SIGTSTP, SIGSTOP).
    [[nodiscard]] bool stopped() const;
    // The most resident memory the program has had, in kB.
    [[nodiscard]] long peak_memory_kb() const;
    // What came through the standard output pipe so far.
    [[nodiscard]] std::string standard_output();

    [[nodiscard]] termios modes_now() const;
    [[nodiscard]] const termios& modes_before() const { return before; }
    // libvterm's screen: the picture in the libvterm runs, GNU screen's display in the screen runs.
    [[nodiscard]] vterm::Emulator& screen() { return emulator; }
    // What the emulator shows now.
    [[nodiscard]] Picture picture();
    // Whether GNU screen's hardcopy of its window agrees with `image` (empty) or not; empty in
    // the other emulators.
    [[nodiscard]] std::string hardcopy_mismatch(const screen::ScreenImage& image);
    // What tmux makes of a format (display -p) for the reader's window; empty in the other emulators.
    [[nodiscard]] std::string tmux_format(const std::string& format) const;
    // The emulator's input modes as it started, before the program changed any.
    [[nodiscard]] const std::string& input_modes_at_start() const { return modes_at_start; }
    [[nodiscard]] EmulatorKind emulator_kind() const { return kind; }
    [[nodiscard]] const std::filesystem::path& directory() const { return dir; }

private:
    void pump(milliseconds wait);
    [[nodiscard]] std::string proc_file(const char* name) const;
    void start_in_own_terminal(const Launch& launch);
    void start_in_tmux(const Launch& launch);
    void start_xterm_js(const Launch& launch);
    void write_wrapper() const;
    void await_wrapped_program();
    [[nodiscard]] std::string tmux(const std::vector<std::string>& arguments) const;
    [[nodiscard]] std::string screen_command(const std::vector<std::string>& arguments) const;
    [[nodiscard]] std::string xterm_js_ask(std::string_view command);

    EmulatorKind kind;
    std::filesystem::path dir;
    std::string socket;  // tmux's
    int master = -1;
    int slave = -1;  // kept open, so the pty outlives the program and its modes can be read after
    int output_pipe = -1;
    pid_t child = -1;    // what the test started: the program, or GNU screen
    pid_t program = -1;  // the reader itself
    int exit_code = -1;
    std::chrono::steady_clock::time_point exit_seen{};
    termios before{};
    vterm::Emulator emulator;
    std::string modes_at_start;
    int columns = 80;
    int rows = 25;
    // Inside tmux or GNU screen: the reader's own pseudo-terminal, for its modes.
    int inner_terminal = -1;
    // xterm.js: the helper's process and its standard input and output.
    pid_t node = -1;
    int node_in = -1;
    int node_out = -1;
};

// The modes a program may change and must give back.
bool same_modes(const termios& a, const termios& b);

}  // namespace e2e
