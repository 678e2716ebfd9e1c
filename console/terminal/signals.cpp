#include "console/terminal/signals.hpp"

#include <unistd.h>

#include <array>
#include <atomic>
#include <ctime>

#include "console/terminal/tty_device.hpp"

namespace signals {
namespace {

std::atomic<bool> interrupted{false};
std::atomic<bool> resized{false};
std::atomic<bool> stop_asked{false};
std::atomic<bool> continued{false};
sigset_t waiting_mask;

// Taken only while the host waits.
constexpr std::array<int, 4> waited_for = {SIGINT, SIGWINCH, SIGTSTP, SIGCONT};

// Every other signal whose default ends the process, apart from SIGTERM and SIGHUP.
constexpr std::array<int, 16> fatal = {SIGQUIT, SIGILL,    SIGABRT, SIGBUS,  SIGFPE, SIGSEGV, SIGUSR1, SIGUSR2,
                                       SIGALRM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
// How each was handled before the host took it over: what ends the process after the terminal
// was given back (the default, or a sanitizer's report of a fault).
std::array<struct sigaction, fatal.size()> previous{};

void on_interrupt(int) { interrupted = true; }
void on_resize(int) { resized = true; }
void on_stop(int) { stop_asked = true; }
void on_continue(int) { continued = true; }
void on_end(int signal_number) { tty_device::give_back_and_exit(128 + signal_number, tty_device::Caller::signal_handler); }

void on_fatal(int signal_number) {
    tty_device::give_back(tty_device::Caller::signal_handler);
    for (std::size_t i = 0; i < fatal.size(); ++i) {
        if (fatal[i] == signal_number) sigaction(signal_number, &previous[i], nullptr);
    }
    // Blocked until this handler returns; then it ends the process as it would have at first. A
    // fault would come again anyway when its instruction runs again.
    raise(signal_number);
}

void handle(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);  // no handler runs inside another
    sigaction(signal_number, &action, nullptr);
}

// Takes a blocked signal that is pending, without waiting.
bool take_pending(int signal_number) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    const timespec no_wait{0, 0};
    return sigtimedwait(&set, nullptr, &no_wait) == signal_number;
}

}  // namespace

void install() {
    static_assert(std::atomic<bool>::is_always_lock_free);
    handle(SIGINT, on_interrupt);
    handle(SIGWINCH, on_resize);
    handle(SIGTSTP, on_stop);
    handle(SIGCONT, on_continue);
    handle(SIGTERM, on_end);
    handle(SIGHUP, on_end);
    for (std::size_t i = 0; i < fatal.size(); ++i) {
        sigaction(fatal[i], nullptr, &previous[i]);
        if (previous[i].sa_handler != SIG_IGN) handle(fatal[i], on_fatal);  // one ignored from the start stays so
    }
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);

    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int s : waited_for) sigaddset(&blocked, s);
    sigprocmask(SIG_BLOCK, &blocked, &waiting_mask);
    for (const int s : waited_for) sigdelset(&waiting_mask, s);
}

const sigset_t& wait_mask() { return waiting_mask; }

bool take_interrupt() { return interrupted.exchange(false) || take_pending(SIGINT); }

bool interrupt_waiting() { return interrupted.load(); }

bool take_resize() { return resized.exchange(false) || take_pending(SIGWINCH); }

bool take_stop() { return stop_asked.exchange(false) || take_pending(SIGTSTP); }

void stop_now() { ::kill(::getpid(), SIGSTOP); }

bool take_continue() { return continued.exchange(false) || take_pending(SIGCONT); }

}  // namespace signals
