#include "console/terminal/signals.hpp"

#include <atomic>
#include <ctime>

#include "console/terminal/tty_device.hpp"

namespace signals {
namespace {

std::atomic<bool> interrupted{false};
std::atomic<bool> resized{false};
sigset_t waiting_mask;

void on_interrupt(int) { interrupted = true; }
void on_resize(int) { resized = true; }
void on_end(int signal_number) { tty_device::give_back_and_exit(128 + signal_number, true); }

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
    handle(SIGTERM, on_end);
    handle(SIGHUP, on_end);
    signal(SIGPIPE, SIG_IGN);

    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGWINCH);
    sigprocmask(SIG_BLOCK, &blocked, &waiting_mask);
    sigdelset(&waiting_mask, SIGINT);
    sigdelset(&waiting_mask, SIGWINCH);
}

const sigset_t& wait_mask() { return waiting_mask; }

bool take_interrupt() { return interrupted.exchange(false) || take_pending(SIGINT); }

bool interrupt_waiting() { return interrupted.load(); }

bool take_resize() { return resized.exchange(false) || take_pending(SIGWINCH); }

}  // namespace signals
