/*
 * Opens a pseudo-terminal of the requested size, makes its master non-blocking and close-on-exec,
 * records the slave's modes and writes the typed-ahead text into its input, then forks. The child
 * makes the slave its controlling terminal and standard streams, resets signals and environment,
 * and execs the program. The parent closes the slave unless asked to keep it.
 */
#include "tests/pty/pty_process.hpp"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace pty {
namespace {

// Runs in the forked child. It exits with 126 when the directory cannot be entered and with 127
// when exec fails.
[[noreturn]] void run_program(const Start& start, int slave) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(slave, fd);
    if (slave > 2) ::close(slave);
    // Runs after the pty dups, so only standard output is redirected.
    if (start.standard_output >= 0) ::dup2(start.standard_output, 1);
    sigset_t mask;
    sigemptyset(&mask);
    // The mask and the dispositions set below are inherited across exec.
    if (start.hangup_blocked) sigaddset(&mask, SIGHUP);
    ::sigprocmask(SIG_SETMASK, &mask, nullptr);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGWINCH, SIGQUIT, SIGTSTP, SIGCONT}) ::signal(s, SIG_DFL);
    const rlimit no_core{0, 0};  // the signals that end it would otherwise leave core files
    ::setrlimit(RLIMIT_CORE, &no_core);
    if (::chdir(start.directory.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", start.term.c_str(), 1);
    for (const std::string& setting : start.environment) {
        const std::size_t equals = setting.find('=');
        if (equals == std::string::npos) {
            ::unsetenv(setting.c_str());
        } else {
            ::setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
    }
    std::vector<char*> argv;
    for (const std::string& arg : start.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

}  // namespace

Process start(const Start& start) {
    Process p;
    winsize size{};
    size.ws_col = static_cast<unsigned short>(start.columns);
    size.ws_row = static_cast<unsigned short>(start.rows);
    int slave = -1;
    if (::openpty(&p.master, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    ::fcntl(p.master, F_SETFL, ::fcntl(p.master, F_GETFL) | O_NONBLOCK);
    ::fcntl(p.master, F_SETFD, FD_CLOEXEC);
    ::tcgetattr(slave, &p.modes);
    // Runs before the fork, so the program finds the keys already queued. A short write loops; the
    // master is non-blocking, so a full buffer or an error ends the loop.
    for (std::size_t sent = 0; sent < start.typed_ahead.size();) {
        const ssize_t n = ::write(p.master, start.typed_ahead.data() + sent, start.typed_ahead.size() - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    p.pid = ::fork();
    if (p.pid < 0) throw std::runtime_error("fork failed");
    if (p.pid == 0) {
        ::close(p.master);
        run_program(start, slave);
    }
    if (start.keep_slave) {
        p.slave = slave;
    } else {
        ::close(slave);
    }
    return p;
}

// For example, a program ended by SIGTERM (15) gives 143.
int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace pty
