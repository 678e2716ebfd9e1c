// Every frame of a real session, encoded as the terminal host sends it and shown by a terminal
// emulator, must look exactly like the grid: the progress bar, the sliding labels, the help,
// the list and the viewer's scrolling, on a sixteen- and an eight-colour terminal.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hosts/terminal/frame_encoder.hpp"
#include "tests/support/program_fixture.hpp"
#include "hosts/scripted/scripted_host.hpp"
#include "tests/vterm/emulator.hpp"
#include "tools/scripted_run/scripted_run.hpp"

namespace {

using namespace scripted;

// Keys far enough apart that each finds the program waiting for it: a label slide takes over a
// second, and the main menu drops keys typed during one.
void play_a_session() {
    Micros t = ms(7000);
    const auto press = [&t](std::uint8_t second) { extended_key(t += ms(3000), second); };
    const auto type = [&t](std::uint8_t code) { key(t += ms(3000), code); };
    press(down);  // the label slides
    press(up);
    press(f1);  // the help page, left by any key
    type(' ');
    press(down);
    type(enter);  // the articles' list
    press(down);
    type(enter);  // the viewer
    press(down);
    press(down);
    press(page_down);
    press(up);
    press(end);
    press(home);
    type(esc);  // back to the list, the menu, and out
    type(esc);
    type(esc);
}

TEST_F(ProgramFixture, EveryFrameOfASessionShowsExactlyOnATerminal) {
    play_a_session();
    ASSERT_EQ(scripted_run::run_program(), 0);
    for (const auto colours : {frame_encoder::Colours::sixteen, frame_encoder::Colours::eight}) {
        frame_encoder::Terminal terminal;
        terminal.colours = colours;
        const vterm::Palette palette =
            colours == frame_encoder::Colours::eight ? vterm::Palette::eight : vterm::Palette::sixteen;
        frame_encoder::Shown shown;
        frame_encoder::forget(shown);
        const auto out = std::make_unique<frame_encoder::Output>();
        vterm::Emulator emulator(80, 25);
        emulator.feed("\x1b[H\x1b[2J");
        screen::ScreenImage before{};
        for (std::size_t i = 0; i < frames().size(); ++i) {
            const Frame& frame = frames()[i];
            out->size = 0;
            frame_encoder::encode(terminal, window_size::Window{}, shown, frame.grid, frame.cursor, *out);
            emulator.feed(out->view());
            ASSERT_EQ(emulator.first_mismatch_since(frame.grid, before, palette), "")
                << "frame " << i << " of " << frames().size();
            before = frame.grid;
        }
        EXPECT_EQ(emulator.first_mismatch(frames().back().grid, palette), "");
        const screen::Cursor last = frames().back().cursor;
        EXPECT_TRUE(emulator.cursor_visible());
        EXPECT_EQ(emulator.cursor_column(), last.column);
        EXPECT_EQ(emulator.cursor_row(), last.row);
    }
}

}  // namespace
