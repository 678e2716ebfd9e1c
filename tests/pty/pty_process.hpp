#pragma once
// A program started in a fresh pseudo-terminal the way a user's terminal starts it: a session of
// its own with the pty as its controlling terminal, default signal handling, a chosen TERM and
// window size. Shared by the end-to-end tests and the bench, which then read and write the
// master side each in their own way.
#include <sys/types.h>
#include <termios.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pty {

struct Start {
    std::filesystem::path directory;  // the program's working directory
    std::vector<std::string> argv;    // argv[0] is looked up on PATH when it has no slash
    std::string term = "xterm-256color";
    int columns = 80;
    int rows = 25;
    std::vector<std::string> environment;  // NAME=VALUE set, or NAME alone unset, for the program
    int standard_output = -1;              // a descriptor for its standard output; -1: the pty
    bool hangup_blocked = false;           // SIGHUP blocked from the start
    bool keep_slave = false;               // the caller keeps the slave side open (to read its modes)
    std::string typed_ahead;               // in the terminal's input before the program starts
};

struct Process {
    pid_t pid = -1;
    int master = -1;  // non-blocking, closed on exec
    int slave = -1;   // only with keep_slave
    termios modes{};  // the terminal's modes before the program started
};

// Starts the program; throws when there is no pseudo-terminal or process to be had.
Process start(const Start& start);

// The exit code a shell would report for a wait status: the code, or 128 + the ending signal.
int exit_code(int status);

}  // namespace pty
