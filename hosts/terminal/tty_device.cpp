#include "hosts/terminal/tty_device.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "hosts/terminal/frame_encoder.hpp"

namespace tty_device {
namespace {

int output = -1;  // blocking: a present waits for the terminal rather than being cut short
int input = -1;   // non-blocking
termios saved{};
termios raw_modes{};
std::atomic<bool> raw{false};
Farewell farewell_state;

void say(std::string_view text) { (void)!::write(2, text.data(), text.size()); }

}  // namespace

void open_or_exit() {
    output = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    input = output < 0 ? -1 : ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    const int error = errno;
    if (output >= 0 && input >= 0 && ::isatty(output)) return;
    // Without a controlling terminal /dev/tty does not lead anywhere (ENXIO); anything else is
    // a terminal there that could not be opened, and the user is told why.
    if (output >= 0 && input >= 0) {
        say("Zud-04 needs a terminal to run in, and its /dev/tty is none.\n");
    } else if (error == ENXIO || error == ENOENT) {
        say("Zud-04 needs a terminal to run in, and this process has none (no /dev/tty).\n");
    } else {
        say("Zud-04 cannot open its terminal, /dev/tty: ");
        say(std::strerror(error));
        say(".\n");
    }
    ::_exit(1);
}

bool in_foreground() {
    const pid_t front = ::tcgetpgrp(output);
    return front < 0 || front == ::getpgrp();  // without job control there is no background
}

int input_fd() { return input; }

ssize_t read_some(std::uint8_t* into, std::size_t bytes) { return ::read(input, into, bytes); }

void enter_raw_mode() {
    if (::tcgetattr(output, &saved) != 0) {
        say("Zud-04 cannot set up its terminal.\n");
        ::_exit(1);
    }
    termios modes = saved;
    modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    modes.c_lflag |= ISIG;  // Ctrl+C stays a signal: the machine's Ctrl+Break
    modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    modes.c_cflag |= CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    modes.c_cc[VINTR] = 3;
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    modes.c_cc[VSUSP] = _POSIX_VDISABLE;
    // TCSANOW, not TCSAFLUSH: the PC keeps what was typed before the program started.
    raw_modes = modes;
    raw = true;
    if (::tcsetattr(output, TCSANOW, &modes) != 0) {
        raw = false;
        say("Zud-04 cannot set up its terminal.\n");
        ::_exit(1);
    }
}

void reenter_raw_mode() {
    if (raw.load()) (void)::tcsetattr(output, TCSANOW, &raw_modes);
}

Size size() {
    winsize ws{};
    if (::ioctl(output, TIOCGWINSZ, &ws) != 0) return Size{};
    return Size{ws.ws_col, ws.ws_row};
}

void write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(output, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{output, POLLOUT, 0};
            (void)::poll(&p, 1, -1);
        } else {
            terminal_gone();
        }
    }
}

Farewell& farewell() { return farewell_state; }

void give_back(Caller caller) {
    const bool from_signal = caller == Caller::signal_handler;
    // Built here, from fixed records and without the library, so a signal handler may run it.
    std::array<char, 512> bytes{};
    std::size_t n = 0;
    const auto put = [&](std::string_view text) {
        for (const char c : text) {
            if (n < bytes.size()) bytes[n++] = c;
        }
    };
    if (from_signal) put("\x18");  // CAN: ends a sequence the interrupted present may have begun
    const Farewell& f = farewell_state;
    put(f.reset_attributes.view());
    // Before the cursor is placed: resetting the region homes it.
    if (f.region_set.load()) put(frame_encoder::full_region);
    const int column = f.column.load();
    const int row = f.row.load();
    if (column > 0 && row > 0) {
        const Size s = size();
        put(frame_encoder::move_to(column, s.rows > 0 && row > s.rows ? s.rows : row).view());
    }
    if (f.underline.load()) put(f.normal_shape.view());
    put(f.restore_modes.view());
    if (output >= 0) {
        // A terminal that stopped reading must not keep a dying process waiting.
        if (from_signal) ::fcntl(output, F_SETFL, ::fcntl(output, F_GETFL) | O_NONBLOCK);
        for (std::size_t done = 0; done < n;) {
            const ssize_t w = ::write(output, bytes.data() + done, n - done);
            if (w > 0) {
                done += static_cast<std::size_t>(w);
            } else if (!(w < 0 && errno == EINTR)) {
                break;  // gone or stuck: the modes below still matter
            }
        }
        if (raw.load()) ::tcsetattr(output, TCSANOW, &saved);
    }
}

void give_back_and_exit(int code, Caller caller) {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, nullptr);
    give_back(caller);
    ::_exit(code);
}

void terminal_gone() { give_back_and_exit(exit_code_terminal_gone, Caller::signal_handler); }

}  // namespace tty_device
