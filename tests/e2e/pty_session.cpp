#include "tests/e2e/pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace e2e {
namespace {

std::filesystem::path fresh_directory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zud-e2e-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

[[noreturn]] void run_program(const std::filesystem::path& dir, int slave, const std::array<int, 2>& pipe_ends,
                              const Launch& launch) {
    // A fresh session whose controlling terminal is the pty, default signal handling.
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(slave, fd);
    if (pipe_ends[1] >= 0) {
        ::dup2(pipe_ends[1], 1);
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
    }
    sigset_t mask;
    sigemptyset(&mask);
    if (launch.hangup_blocked) sigaddset(&mask, SIGHUP);
    ::sigprocmask(SIG_SETMASK, &mask, nullptr);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGWINCH, SIGQUIT, SIGTSTP, SIGCONT}) ::signal(s, SIG_DFL);
    const rlimit no_core{0, 0};  // the signals that end it would otherwise leave core files
    ::setrlimit(RLIMIT_CORE, &no_core);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", launch.term.c_str(), 1);
    ::execl("./Zud-04.Exe", "Zud-04.Exe", static_cast<char*>(nullptr));
    ::_exit(127);
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> all;
    for (std::string w; in >> w;) all.push_back(w);
    return all;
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
    std::array<int, 2> pipe_ends{-1, -1};
    if (launch.standard_output != StandardOutput::terminal && ::pipe(pipe_ends.data()) != 0) {
        throw std::runtime_error("pipe failed");
    }
    send(launch.typed_ahead);

    child = ::fork();
    if (child == 0) {
        ::close(master);
        run_program(dir, slave, pipe_ends, launch);
    }
    if (pipe_ends[1] >= 0) {
        ::close(pipe_ends[1]);
        if (launch.standard_output == StandardOutput::closed_pipe) {
            ::close(pipe_ends[0]);
        } else {
            output_pipe = pipe_ends[0];
            ::fcntl(output_pipe, F_SETFL, ::fcntl(output_pipe, F_GETFL) | O_NONBLOCK);
        }
    }
}

PtySession::~PtySession() {
    if (child > 0 && exit_code < 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    if (master >= 0) ::close(master);
    ::close(slave);
    if (output_pipe >= 0) ::close(output_pipe);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void PtySession::pump(milliseconds wait) {
    if (master < 0) return;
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
    while (!bytes.empty() && master >= 0) {
        const ssize_t n = ::write(master, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            // The program is not reading; it may be waiting for its own output to be taken.
            pollfd p{master, POLLIN | POLLOUT, 0};
            if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN) != 0) pump(milliseconds(0));
        } else if (!(n < 0 && errno == EINTR)) {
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

void PtySession::show_for(milliseconds how_long) {
    const auto until = std::chrono::steady_clock::now() + how_long;
    while (std::chrono::steady_clock::now() < until) pump(milliseconds(5));
}

int PtySession::wait_exit(milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (exit_code < 0 && std::chrono::steady_clock::now() < until) {
        pump(milliseconds(10));
        if (master < 0) ::usleep(10'000);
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

void PtySession::close_terminal() {
    pump(milliseconds(0));
    ::close(master);
    master = -1;
}

std::string PtySession::proc_file(const char* name) const {
    std::ifstream in("/proc/" + std::to_string(child) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool PtySession::waiting_for_key() const {
    // The syscall's number and arguments; ppoll's third is its timeout, none for a key wait.
    const std::vector<std::string> call = words(proc_file("syscall"));
    return call.size() >= 4 && call[0] == std::to_string(SYS_ppoll) && call[3] == "0x0";
}

bool PtySession::blocked_writing() const {
    const std::vector<std::string> call = words(proc_file("syscall"));
    return !call.empty() && call[0] == std::to_string(SYS_write);
}

bool PtySession::stopped() const {
    const std::string stat = proc_file("stat");
    const std::size_t name_end = stat.rfind(')');
    return name_end != std::string::npos && name_end + 2 < stat.size() && stat[name_end + 2] == 'T';
}

long PtySession::peak_memory_kb() const {
    std::istringstream status(proc_file("status"));
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

std::string PtySession::standard_output() {
    std::string text;
    std::array<char, 4096> buffer{};
    for (ssize_t n; output_pipe >= 0 && (n = ::read(output_pipe, buffer.data(), buffer.size())) > 0;) {
        text.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return text;
}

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
