// The real Zud-04.Exe in a pseudo-terminal, read through a terminal emulator: what a user sees,
// and the terminal as the user gets it back.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

#include "content/content.hpp"
#include "tests/e2e/pty_session.hpp"

namespace {

using e2e::milliseconds;
using e2e::PtySession;

// One terminal a user may run the reader in: its TERM, how it shows colours, and what its Esc key sends.
struct Terminal {
    const char* term;
    vterm::Palette palette;
    const char* esc;
};

void PrintTo(const Terminal& t, std::ostream* os) { *os << t.term; }

class InEachTerminal : public ::testing::TestWithParam<Terminal> {};

INSTANTIATE_TEST_SUITE_P(Terminals, InEachTerminal,
                         ::testing::Values(Terminal{"xterm-256color", vterm::Palette::sixteen, "\x1b"},
                                           Terminal{"linux", vterm::Palette::eight, "\x1b"}),
                         [](const auto& info) {
                             std::string name = info.param.term;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

TEST_P(InEachTerminal, EscOnTheMainMenuLeavesTheClosingPictureAndTheTerminalAsItWas) {
    const Terminal& t = GetParam();
    PtySession session(e2e::Launch{t.term});
    vterm::Emulator& screen = session.screen();

    // The intro picture (row 23 and below carry the extraction's caption and bar), cursor hidden.
    const auto intro_shown = [&] {
        return screen.first_mismatch(content::intro_screen(), t.palette, 1, 22).empty() && !screen.cursor_visible();
    };
    ASSERT_TRUE(session.wait_for(intro_shown, milliseconds(5000)))
        << screen.first_mismatch(content::intro_screen(), t.palette, 1, 22) << "\n" << screen.text();
    const auto intro_at = std::chrono::steady_clock::now();

    // After the seven-second pause, the main menu (above the label track, which the menu draws on).
    const auto menu_shown = [&] { return screen.first_mismatch(content::menu_screen(), t.palette, 1, 17).empty(); };
    ASSERT_TRUE(session.wait_for(menu_shown, milliseconds(10000)))
        << screen.first_mismatch(content::menu_screen(), t.palette, 1, 17) << "\n" << screen.text();
    EXPECT_GE(std::chrono::steady_clock::now() - intro_at, milliseconds(6900)) << "the intro pause was cut short";
    EXPECT_FALSE(e2e::same_modes(session.modes_now(), session.modes_before())) << "the reader runs in raw mode";

    session.send(t.esc);
    EXPECT_EQ(session.wait_exit(milliseconds(5000)), 0);

    EXPECT_EQ(screen.first_mismatch(content::closing_screen(), t.palette), "") << screen.text();
    EXPECT_TRUE(screen.cursor_visible());
    EXPECT_EQ(screen.cursor_column(), 1);
    EXPECT_EQ(screen.cursor_row(), 23);
    EXPECT_TRUE(e2e::same_modes(session.modes_now(), session.modes_before()));
}

}  // namespace
