// The terminal host's own logic in-process, over a stand-in terminal device
// (fake_tty_device.hpp): how much of a flood one pull reads, one read per pull, and the notice
// for a window too small, then the picture again when it is large enough.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "console/host.hpp"
#include "tests/terminal_host/fake_tty_device.hpp"
#include "tests/vterm/emulator.hpp"

namespace {

class TerminalHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("TERM", "xterm-256color", 1);
        host::start();
    }
    void SetUp() override {
        // Whatever a test before left typed is read and dropped.
        while (fake_tty::unread() > 0 || host::poll_input().kind == host::Input::keystroke) {
        }
        fake_tty::take_sent();
    }
};

// Pulls as the console does: until the host has no key left.
std::string pull() {
    std::string keys;
    for (host::Input in = host::poll_input(); in.kind == host::Input::keystroke; in = host::poll_input()) {
        keys += static_cast<char>(in.key.code);
    }
    return keys;
}

TEST_F(TerminalHost, APullReadsTheTerminalOnceAndKeysTypedMeanwhileWaitForTheNext) {
    fake_tty::type("ab");
    const int reads = fake_tty::reads();
    EXPECT_EQ(host::poll_input().key.code, 'a');
    fake_tty::type("c");
    EXPECT_EQ(host::poll_input().key.code, 'b');
    EXPECT_EQ(host::poll_input().kind, host::Input::nothing);  // the pull ends; "c" was not read
    EXPECT_EQ(fake_tty::reads() - reads, 1);
    EXPECT_EQ(pull(), "c");
    EXPECT_EQ(fake_tty::reads() - reads, 2);
}

TEST_F(TerminalHost, AFloodIsReadUpToTheBoundAndWhatDoesNotFitTheFifteenKeysIsDropped) {
    const std::size_t flood = 40000;
    fake_tty::type(std::string(flood, 'x'));
    const int reads = fake_tty::reads();
    EXPECT_EQ(pull(), std::string(15, 'x'));  // a pull ends, however fast the keys come
    const int reads_of_one_pull = fake_tty::reads() - reads;
    const std::size_t left = fake_tty::unread();
    EXPECT_GT(left, 0U) << "one pull read the whole flood: the bound did not hold";
    EXPECT_LE(flood - left, 16384U);
    EXPECT_LE(reads_of_one_pull, 256);
    while (fake_tty::unread() > 0) EXPECT_EQ(pull(), std::string(15, 'x'));
}

screen::ScreenImage picture() {
    screen::ScreenImage grid{};
    for (std::size_t i = 0; i < grid.size(); i += 2) {
        grid[i] = static_cast<std::uint8_t>('A' + i / 2 % 26);
        grid[i + 1] = static_cast<std::uint8_t>(0x1E);
    }
    return grid;
}

// The host looks for a resize at most once a millisecond outside its waits.
void resize_to(int columns, int rows) {
    fake_tty::set_size(columns, rows);
    std::raise(SIGWINCH);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TEST_F(TerminalHost, AWindowTooSmallShowsItsSizeOnceAndThePictureComesBackWhole) {
    const screen::ScreenImage grid = picture();
    const screen::Cursor cursor{1, 1, screen::CursorShape::hidden};
    resize_to(70, 20);
    host::present(grid, cursor);
    const std::string notice = fake_tty::take_sent();
    EXPECT_NE(notice.find("Zud-04 needs a terminal of at least 80 columns and 25 rows."), std::string::npos) << notice;
    EXPECT_NE(notice.find("This one has 70 columns and 20 rows: please make it larger."), std::string::npos) << notice;
    host::present(grid, cursor);
    EXPECT_EQ(fake_tty::take_sent(), "") << "the notice is not sent again while nothing changed";

    resize_to(80, 25);
    host::present(grid, cursor);
    vterm::Emulator terminal(80, 25);
    terminal.feed(fake_tty::take_sent());
    EXPECT_EQ(terminal.first_mismatch(grid, vterm::Palette::sixteen), "");
}

}  // namespace
