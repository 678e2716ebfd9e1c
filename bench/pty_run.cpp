#include "bench/pty_run.hpp"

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
#include <ctime>
#include <stdexcept>

namespace bench {
namespace {

[[noreturn]] void run_program(const Launch& launch, int slave) {
    // A session of its own with the pty as controlling terminal, default signal handling.
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(slave, fd);
    if (slave > 2) ::close(slave);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGWINCH, SIGQUIT}) ::signal(s, SIG_DFL);
    if (::chdir(launch.directory.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", launch.term.c_str(), 1);
    ::setenv("HOME", launch.directory.c_str(), 1);  // no user's settings or history files
    ::unsetenv("LESS");
    ::unsetenv("LESSOPEN");
    ::unsetenv("LESSCLOSE");
    ::setenv("LESSHISTFILE", "-", 1);
    std::vector<char*> argv;
    for (const std::string& arg : launch.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

// Reads what is there now; false when the program's side is gone.
bool drain(PtyRun& run) {
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t n = ::read(run.master, buffer.data(), buffer.size());
        if (n > 0) {
            const Micros at = now();
            const std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
            run.output.append(bytes);
            run.arrivals.push_back(Arrival{at, run.output.size()});
            run.screen->feed(bytes);
            const std::string replies = run.screen->take_replies();
            if (!replies.empty()) send(run, replies);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        return false;  // EIO: every slave descriptor is closed
    }
}

// Waits for output up to `until`; false when the program's side is gone.
bool wait_and_drain(PtyRun& run, Micros until) {
    const Micros left = until - now();
    if (left <= 0) return drain(run);
    pollfd p{run.master, POLLIN, 0};
    timespec timeout{static_cast<time_t>(left / 1'000'000), static_cast<long>(left % 1'000'000) * 1000};
    const int ready = ::ppoll(&p, 1, &timeout, nullptr);
    if (ready <= 0) return true;
    if ((p.revents & POLLIN) != 0) return drain(run);
    return (p.revents & (POLLHUP | POLLERR)) == 0;
}

}  // namespace

Micros now() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<Micros>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

void start(PtyRun& run, const Launch& launch) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(launch.columns);
    size.ws_row = static_cast<unsigned short>(launch.rows);
    int slave = -1;
    if (::openpty(&run.master, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    ::fcntl(run.master, F_SETFL, ::fcntl(run.master, F_GETFL) | O_NONBLOCK);
    ::fcntl(run.master, F_SETFD, FD_CLOEXEC);
    run.screen = std::make_unique<vterm::Emulator>(launch.columns, launch.rows);
    run.launched = now();
    run.pid = ::fork();
    if (run.pid < 0) throw std::runtime_error("fork failed");
    if (run.pid == 0) {
        ::close(run.master);
        run_program(launch, slave);
    }
    ::close(slave);
}

bool record_until(PtyRun& run, Micros until, const std::function<bool()>& done) {
    while (now() < until) {
        const std::size_t before = run.output.size();
        if (!wait_and_drain(run, until)) return done && done();
        if (done && run.output.size() != before && done()) return true;
    }
    return false;
}

bool record_until_quiet(PtyRun& run, Micros quiet, Micros limit) {
    for (;;) {
        const Micros last = run.arrivals.empty() ? run.launched : run.arrivals.back().at;
        const Micros t = now();
        if (t >= limit) return false;
        if (t - last >= quiet) return true;
        if (!wait_and_drain(run, std::min(limit, last + quiet))) return true;
    }
}

void send(PtyRun& run, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(run.master, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        }
    }
}

bool application_cursor_keys(const PtyRun& run) {
    const std::size_t on = run.output.rfind("\x1b[?1h");
    const std::size_t off = run.output.rfind("\x1b[?1l");
    if (on == std::string::npos) return false;
    return off == std::string::npos || off < on;
}

int finish(PtyRun& run, Micros limit) {
    while (run.exit_code < 0) {
        record_until(run, std::min(limit, now() + ms(10)));
        int status = 0;
        if (::waitpid(run.pid, &status, WNOHANG) == run.pid) {
            run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else if (now() >= limit) {
            ::kill(run.pid, SIGKILL);
            ::waitpid(run.pid, &status, 0);
            run.exit_code = 128 + SIGKILL;
        }
    }
    ::close(run.master);
    run.master = -1;
    return run.exit_code;
}

Answer press(PtyRun& run, std::string_view key, Micros quiet) {
    Answer answer;
    const std::size_t first_arrival = run.arrivals.size();
    const std::size_t bytes_before = run.output.size();
    answer.sent = now();
    send(run, key);
    // Quiet counts from the key, so a key that is answered with nothing ends after `quiet`.
    while (true) {
        const Micros last = run.arrivals.size() > first_arrival ? run.arrivals.back().at : answer.sent;
        if (now() - last >= quiet) break;
        record_until(run, last + quiet);
    }
    answer.bytes = run.output.size() - bytes_before;
    if (run.arrivals.size() > first_arrival) {
        answer.first = run.arrivals[first_arrival].at;
        answer.last = run.arrivals.back().at;
    }
    return answer;
}

}  // namespace bench
