#pragma once
// Runs the real Zud-04.Exe in a pseudo-terminal, as a user's terminal would: in a fresh directory
// holding a copy of it, with a chosen TERM and window size, its output shown by a terminal
// emulator. Keys are sent as the terminal sends them; the pty's modes can be compared before
// and after.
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

struct Launch {
    std::string term = "xterm-256color";
    int columns = 80;
    int rows = 25;
};

class PtySession {
public:
    explicit PtySession(const Launch& launch);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    void send(std::string_view bytes);
    // Writes what the pty takes now without waiting; the count of bytes it took.
    std::size_t send_some(std::string_view bytes);
    // Shows whatever output has arrived, waiting up to `wait` for the first of it.
    void show_output(milliseconds wait) { pump(wait); }
    [[nodiscard]] pid_t pid() const { return child; }
    // Shows the program's output until `done` holds; false when `timeout` passed first.
    bool wait_for(const std::function<bool()>& done, milliseconds timeout);
    // Waits for the program to end: its exit code, 128 + the signal that killed it, or -1 on timeout.
    int wait_exit(milliseconds timeout);
    void resize(int columns, int rows);
    void signal(int signal_number);

    [[nodiscard]] termios modes_now() const;
    [[nodiscard]] const termios& modes_before() const { return before; }
    [[nodiscard]] vterm::Emulator& screen() { return emulator; }
    [[nodiscard]] const std::filesystem::path& directory() const { return dir; }

private:
    void pump(milliseconds wait);

    std::filesystem::path dir;
    int master = -1;
    int slave = -1;  // kept open, so the pty outlives the program and its modes can be read after
    pid_t child = -1;
    int exit_code = -1;
    termios before{};
    vterm::Emulator emulator;
};

// The modes a program may change and must give back.
bool same_modes(const termios& a, const termios& b);

}  // namespace e2e
