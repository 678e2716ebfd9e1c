/*
 * Runs a program on a pseudo-terminal and records what it writes, timed. start() forks it with a
 * fixed environment and a fresh emulator. The record functions then poll the master side, and
 * every read is appended to output, stamped in arrivals and fed to the emulator, whose replies go
 * straight back to the program. press() times one key's answer, and finish() reaps the program
 * (killing it at the limit) and closes the master, so it must come last.
 */
#include "bench/pty_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "tests/pty/pty_process.hpp"

namespace bench {
namespace {

// Reads what is there now; false when the program's side is gone.
bool drain(PtyRun& run) {
    // One read takes up to 64 KiB; the loop keeps reading until the descriptor has nothing more,
    // so a burst larger than the buffer becomes several arrivals.
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t n = ::read(run.master, buffer.data(), buffer.size());
        if (n > 0) {
            const Micros at = now();
            const std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
            run.output.append(bytes);
            // The arrival stores the output's total length after this chunk, not the chunk's size,
            // so consecutive entries bracket each chunk's bytes.
            run.arrivals.push_back(Arrival{at, run.output.size()});
            run.screen->feed(bytes);
            const std::string replies = run.screen->take_replies();
            // Replies the emulator owes the program go out at once, in the middle of the burst
            // that asked for them.
            if (!replies.empty()) send(run, replies);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        // A read of zero also lands here and counts as the program's side being gone.
        return false;  // EIO: every slave descriptor is closed
    }
}

// Waits for output up to `until`; false when the program's side is gone.
bool wait_and_drain(PtyRun& run, Micros until) {
    const Micros left = until - now();
    if (left <= 0) return drain(run);
    pollfd p{run.master, POLLIN, 0};
    // Splits the remaining microseconds for ppoll, e.g. 1,250,000 us becomes 1 s and 250,000,000
    // ns.
    timespec timeout{static_cast<time_t>(left / 1'000'000), static_cast<long>(left % 1'000'000) * 1000};
    const int ready = ::ppoll(&p, 1, &timeout, nullptr);
    // A timeout, or a failed ppoll, is not taken as the program's end; the caller's loop checks
    // the clock again.
    if (ready <= 0) return true;
    if ((p.revents & POLLIN) != 0) return drain(run);
    // Without POLLIN, only a hang-up or an error ends the run.
    return (p.revents & (POLLHUP | POLLERR)) == 0;
}

}  // namespace

Micros now() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    // Whole seconds are scaled up and the nanoseconds truncated down to microseconds.
    return static_cast<Micros>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

void start(PtyRun& run, pty::Start start) {
    start.environment = {"HOME=" + start.directory.string(), "LESS", "LESSOPEN", "LESSCLOSE", "LESSHISTFILE=-"};
    run.screen = std::make_unique<vterm::Emulator>(start.columns, start.rows);
    // Taken before the fork, so start-to-first-byte figures include the program's own launch.
    run.launched = now();
    const pty::Process process = pty::start(start);
    run.pid = process.pid;
    run.master = process.master;
}

bool record_until(PtyRun& run, Micros until, const std::function<bool()>& done) {
    while (now() < until) {
        const std::size_t before = run.output.size();
        // Once the program's side is gone, `done` gets one last check against what was recorded.
        if (!wait_and_drain(run, until)) return done && done();
        // `done` is asked only when this pass brought new bytes, since the screen cannot have
        // changed otherwise.
        if (done && run.output.size() != before && done()) return true;
    }
    return false;
}

bool record_until_quiet(PtyRun& run, Micros quiet, Micros limit) {
    for (;;) {
        // Before any output, quiet is counted from the launch.
        const Micros last = run.arrivals.empty() ? run.launched : run.arrivals.back().at;
        const Micros t = now();
        // The limit is tested before the quiet span, so reaching both at once reports false.
        if (t >= limit) return false;
        if (t - last >= quiet) return true;
        // A program whose side is gone is treated as quiet.
        if (!wait_and_drain(run, std::min(limit, last + quiet))) return true;
    }
}

void send(PtyRun& run, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(run.master, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            // Any other write error drops the rest of the bytes without a report.
            return;
        }
    }
}

CursorKeys cursor_keys(const PtyRun& run) {
    const std::size_t on = run.output.rfind("\x1b[?1h");
    const std::size_t off = run.output.rfind("\x1b[?1l");
    if (on == std::string::npos) return CursorKeys::normal;
    // The later of the two sequences wins, e.g. set at offset 100 and reset at offset 50 means
    // application mode.
    return off == std::string::npos || off < on ? CursorKeys::application : CursorKeys::normal;
}

int finish(PtyRun& run, Micros limit) {
    while (run.exit_code < 0) {
        // Output keeps being drained in slices of up to 10 ms while waiting, so the program cannot
        // block on a full terminal.
        record_until(run, std::min(limit, now() + ms(10)));
        int status = 0;
        if (::waitpid(run.pid, &status, WNOHANG) == run.pid) {
            run.exit_code = pty::exit_code(status);
        } else if (now() >= limit) {
            ::kill(run.pid, SIGKILL);
            ::waitpid(run.pid, &status, 0);
            // Reported like a shell would report it: 128 + 9 = 137.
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
        // Only arrivals since this key count, so the quiet span restarts with each byte of the
        // answer.
        const Micros last = run.arrivals.size() > first_arrival ? run.arrivals.back().at : answer.sent;
        if (now() - last >= quiet) break;
        record_until(run, last + quiet);
    }
    answer.bytes = run.output.size() - bytes_before;
    if (run.arrivals.size() > first_arrival) {
        // When nothing answered, first and last stay 0 and bytes is 0.
        answer.first = run.arrivals[first_arrival].at;
        answer.last = run.arrivals.back().at;
    }
    return answer;
}

}  // namespace bench
