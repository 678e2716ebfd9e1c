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

#include "tests/vterm/emulator.hpp"

namespace e2e {

using std::chrono::milliseconds;

// Where the program's standard output goes: the terminal itself, a pipe the test reads, or a
// pipe nobody reads any more (a write to it fails with EPIPE, or SIGPIPE where not ignored).
enum class StandardOutput { terminal, pipe, closed_pipe };

struct Launch {
    std::string term = "xterm-256color";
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

    // Sends keys; while the program does not take them, its output is shown meanwhile.
    void send(std::string_view bytes);
    // Writes what the pty takes now without waiting; the count of bytes it took.
    std::size_t send_some(std::string_view bytes);
    // Shows whatever output has arrived, waiting up to `wait` for the first of it.
    void show_output(milliseconds wait) { pump(wait); }
    [[nodiscard]] pid_t pid() const { return child; }
    // Shows the program's output until `done` holds; false when `timeout` passed first.
    bool wait_for(const std::function<bool()>& done, milliseconds timeout);
    // Shows the program's output for `how_long`.
    void show_for(milliseconds how_long);
    // Waits for the program to end: its exit code, 128 + the signal that killed it, or -1 on timeout.
    int wait_exit(milliseconds timeout);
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
    [[nodiscard]] vterm::Emulator& screen() { return emulator; }
    [[nodiscard]] const std::filesystem::path& directory() const { return dir; }

private:
    void pump(milliseconds wait);
    [[nodiscard]] std::string proc_file(const char* name) const;

    std::filesystem::path dir;
    int master = -1;
    int slave = -1;  // kept open, so the pty outlives the program and its modes can be read after
    int output_pipe = -1;
    pid_t child = -1;
    int exit_code = -1;
    termios before{};
    vterm::Emulator emulator;
};

// The modes a program may change and must give back.
bool same_modes(const termios& a, const termios& b);

}  // namespace e2e
