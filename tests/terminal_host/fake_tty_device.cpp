/*
 * Stands in for the terminal device inside the test process: typed keys go into a pipe whose read
 * end the host reads, sent bytes gather in a string, and the window size is whatever the test last
 * set. open_or_exit must run first, since the keyboard descriptors stay -1 until then. Each way
 * out throws Ended rather than ending the process.
 */
#include "tests/terminal_host/fake_tty_device.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cstdint>

#include "hosts/terminal/tty_device.hpp"

namespace fake_tty {
namespace {

std::array<int, 2> keyboard{-1, -1};  // read end, write end
int read_count = 0;
tty_device::Size window{80, 25};
std::string screen;
tty_device::Farewell farewell_state;

}  // namespace

void type(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(keyboard[1], bytes.data(), bytes.size());
        // A failed write ends typing early, and the remaining bytes are dropped.
        if (put <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

std::size_t unread() {
    int waiting = 0;
    ::ioctl(keyboard[0], FIONREAD, &waiting);
    return static_cast<std::size_t>(waiting);
}

int reads() { return read_count; }

void set_size(int columns, int rows) { window = tty_device::Size{columns, rows}; }

const std::string& sent() { return screen; }

std::string take_sent() {
    std::string taken;
    taken.swap(screen);
    return taken;
}

}  // namespace fake_tty

namespace tty_device {

void open_or_exit() {
    if (::pipe2(fake_tty::keyboard.data(), O_CLOEXEC) != 0) throw fake_tty::Ended{1};
    ::fcntl(fake_tty::keyboard[0], F_SETFL, O_NONBLOCK);
    ::fcntl(fake_tty::keyboard[1], F_SETPIPE_SZ, 1 << 20);  // room for a flood typed at once
}

bool in_foreground() { return true; }
int input_fd() { return fake_tty::keyboard[0]; }

ssize_t read_some(std::uint8_t* into, std::size_t bytes) {
    // Counted before the read, so a read that finds nothing still counts.
    ++fake_tty::read_count;
    return ::read(fake_tty::keyboard[0], into, bytes);
}

void enter_raw_mode() {}
void reenter_raw_mode() {}
Size size() { return fake_tty::window; }
void write_all(std::string_view bytes) { fake_tty::screen.append(bytes); }
Farewell& farewell() { return fake_tty::farewell_state; }
void give_back(Caller) {}
void give_back_and_exit(int code, Caller) { throw fake_tty::Ended{code}; }
void terminal_gone() { throw fake_tty::Ended{exit_code_terminal_gone}; }

}  // namespace tty_device
