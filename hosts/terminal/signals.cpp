#include "hosts/terminal/signals.hpp"

#include <unistd.h>

#include <array>
#include <atomic>
#include <ctime>

#include "hosts/terminal/tty_device.hpp"

namespace signals {
namespace {

std::atomic<bool> interrupted{false};
std::atomic<bool> resized{false};
std::atomic<bool> stop_asked{false};
std::atomic<bool> continued{false};
std::atomic<unsigned> continues{0};  // every continue, counted
sigset_t waiting_mask;

// The stops a terminal's job control sends: asked from outside, or for a background job that
// reads or sets up its terminal.
constexpr std::array<int, 3> stops = {SIGTSTP, SIGTTIN, SIGTTOU};

// Taken only while the host waits.
constexpr std::array<int, 6> waited_for = {SIGINT, SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};

// Every other signal whose default ends the process, apart from SIGTERM and SIGHUP.
constexpr std::array<int, 16> fatal = {SIGQUIT, SIGILL,    SIGABRT, SIGBUS,    SIGFPE,  SIGSEGV, SIGUSR1, SIGUSR2,
                                       SIGALRM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
// How each was handled before the host took it over: what ends the process after the terminal
// was given back (the default, or a sanitizer's report of a fault).
std::array<struct sigaction, fatal.size()> previous{};

void on_interrupt(int) { interrupted = true; }
void on_resize(int) { resized = true; }
void on_stop(int) { stop_asked = true; }
// A continue that comes before the stop was made cancels it, as the kernel drops a stop signal
// still pending when a continue arrives.
void on_continue(int) {
    stop_asked = false;
    continued = true;
    ++continues;
}
void on_end(int signal_number) {
    tty_device::give_back_and_exit(128 + signal_number, tty_device::Caller::signal_handler);
}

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
    for (const int s : stops) handle(s, on_stop);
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

bool stop_requested() {
    for (const int s : stops) {
        if (take_pending(s)) stop_asked = true;
    }
    return stop_asked.load();
}

void ask_stop() { stop_asked = true; }

// The stop is made by a SIGTSTP left pending while it is blocked, then let through: a continue
// that arrives at any moment before the process has stopped takes the stop away, in the handler
// (before the raise) or in the kernel (after it), so a stop and a continue sent in quick
// succession never leave the process stopped for good.
void stop_unless_continued() {
    sigset_t continue_only;
    sigemptyset(&continue_only);
    sigaddset(&continue_only, SIGCONT);
    sigset_t stop_only;
    sigemptyset(&stop_only);
    sigaddset(&stop_only, SIGTSTP);
    // A continue that came since the request runs its handler here and cancels it; one that
    // comes later runs it at once.
    ::sigprocmask(SIG_UNBLOCK, &continue_only, nullptr);
    if (stop_asked.load()) {
        struct sigaction ours {};
        struct sigaction stop_by_default {};
        stop_by_default.sa_handler = SIG_DFL;
        sigaction(SIGTSTP, &stop_by_default, &ours);
        const unsigned continues_before = continues.load();
        ::raise(SIGTSTP);
        if (!stop_asked.load()) (void)take_pending(SIGTSTP);  // a continue came just before the raise
        ::sigprocmask(SIG_UNBLOCK, &stop_only, nullptr);      // stops here, until continued
        ::sigprocmask(SIG_BLOCK, &stop_only, nullptr);
        sigaction(SIGTSTP, &ours, nullptr);
        // Neither stopped nor continued: the kernel dropped the stop, as it does for a process
        // group that no shell of its session could continue (a program run under setsid, say).
        // Such a group is stopped by SIGSTOP, whose continue could only be lost in the few
        // instructions between the test and the kill.
        if (stop_asked.load() && continues.load() == continues_before) ::kill(::getpid(), SIGSTOP);
    }
    stop_asked = false;
    ::sigprocmask(SIG_BLOCK, &continue_only, nullptr);
    continued = true;  // the terminal was given back: it is taken again whatever happened
}

bool take_continue() { return continued.exchange(false) || take_pending(SIGCONT); }

}  // namespace signals
