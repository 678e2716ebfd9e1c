#include "tests/e2e/pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace e2e {
namespace {

std::filesystem::path fresh_directory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zud-e2e-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

[[noreturn]] void run_program(const std::filesystem::path& dir, int slave, const std::string& term) {
    // A fresh session whose controlling terminal is the pty, default signal handling.
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(slave, fd);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGWINCH, SIGQUIT}) ::signal(s, SIG_DFL);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", term.c_str(), 1);
    ::execl("./Zud-04.Exe", "Zud-04.Exe", static_cast<char*>(nullptr));
    ::_exit(127);
}

}  // namespace

PtySession::PtySession(const Launch& launch) : dir(fresh_directory()), emulator(launch.columns, launch.rows) {
    const char* exe = std::getenv("ZUD_EXE");
    if (exe == nullptr) throw std::runtime_error("ZUD_EXE is not set");
    std::filesystem::copy_file(exe, dir / "Zud-04.Exe");

    winsize size{};
    size.ws_col = static_cast<unsigned short>(launch.columns);
    size.ws_row = static_cast<unsigned short>(launch.rows);
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::tcgetattr(slave, &before);

    child = ::fork();
    if (child == 0) {
        ::close(master);
        run_program(dir, slave, launch.term);
    }
}

PtySession::~PtySession() {
    if (child > 0 && exit_code < 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ::close(master);
    ::close(slave);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void PtySession::pump(milliseconds wait) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t n = ::read(master, buffer.data(), buffer.size());
        if (n <= 0) break;
        emulator.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    const std::string replies = emulator.take_replies();
    if (!replies.empty()) send(replies);
}

void PtySession::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(master, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        }
    }
}

std::size_t PtySession::send_some(std::string_view bytes) {
    const ssize_t n = ::write(master, bytes.data(), bytes.size());
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool PtySession::wait_for(const std::function<bool()>& done, milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        pump(milliseconds(10));
    }
    return true;
}

int PtySession::wait_exit(milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (exit_code < 0 && std::chrono::steady_clock::now() < until) {
        pump(milliseconds(10));
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }
    pump(milliseconds(0));  // what it wrote last
    return exit_code;
}

void PtySession::resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    emulator.resize(columns, rows);
    ::ioctl(master, TIOCSWINSZ, &size);  // the program gets SIGWINCH
}

void PtySession::signal(int signal_number) { ::kill(child, signal_number); }

termios PtySession::modes_now() const {
    termios now{};
    ::tcgetattr(slave, &now);
    return now;
}

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace e2e
