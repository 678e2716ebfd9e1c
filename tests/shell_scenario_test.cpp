// The whole program against the scripted host: start-up, the navigation loop and shutdown.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "catalog_tail.hpp"
#include "console/console.hpp"
#include "content/content.hpp"
#include "tests/support/program_fixture.hpp"
#include "hosts/scripted/scripted_host.hpp"
#include "tests/support/screen_text.hpp"
#include "tools/scripted_run/scripted_run.hpp"

namespace {

namespace fs = std::filesystem;
using namespace scripted;
using screen_text::row;

bool shows(const screen::ScreenImage& grid, const screen::ScreenImage& picture, int from_row, int to_row) {
    for (int r = from_row; r <= to_row; ++r) {
        if (row(grid, r) != row(picture, r)) return false;
    }
    return true;
}

using ShellScenario = ProgramFixture;

TEST_F(ShellScenario, TheIntroShowsTheFullBarAndANormalEndDeletesTheCatalog) {
    const std::string executable = read_file("Zud-04.Exe");
    std::string copy_while_running;
    action(ms(7500), [&] { copy_while_running = read_file("Zud4.Dat"); });  // after the intro's pause
    key(ms(8000), esc);
    EXPECT_EQ(scripted_run::run_program(), 0);

    EXPECT_EQ(copy_while_running, executable.substr(executable.size() - catalog::tail_length));
    EXPECT_FALSE(fs::exists("Zud4.Dat"));

    // The picture the intro pause shows: the last frame of the program's first instant.
    const Frame* intro_frame = nullptr;
    for (const Frame& frame : frames()) {
        if (frame.time == 0) intro_frame = &frame;
    }
    ASSERT_NE(intro_frame, nullptr);
    const screen::ScreenImage& intro = intro_frame->grid;
    EXPECT_EQ(row(intro, 23, 17, 64),
              ".,(extract1ng dat fil3- ::::::::::::::::"
              " 100%),.");
    EXPECT_EQ(row(intro, 23, 1, 16), row(content::intro_screen(), 23, 1, 16));
    EXPECT_EQ(row(intro, 1, 1, 80), row(content::intro_screen(), 1, 1, 80));
}

TEST_F(ShellScenario, EscOnTheFirstMenuShowsTheClosingPictureAndEndsWithZero) {
    extended_key(ms(0), esc);  // typed before the program started: it waits through the pause
    EXPECT_EQ(scripted_run::run_program(), 0);
    EXPECT_EQ(now(), ms(7000 + 189 * 5));  // read at once by the first menu

    const Frame& last = frames().back();
    EXPECT_EQ(last.grid, content::closing_screen());
    EXPECT_EQ(last.cursor.column, 1);
    EXPECT_EQ(last.cursor.row, 23);
    EXPECT_EQ(last.cursor.shape, screen::CursorShape::underline);
    EXPECT_TRUE(standard_output().empty());
    // The intro picture was shown, cursor hidden, for the seven seconds.
    const Frame& first = frames().front();
    EXPECT_EQ(first.cursor.shape, screen::CursorShape::hidden);
    EXPECT_TRUE(shows(first.grid, content::intro_screen(), 1, 22));
}

TEST_F(ShellScenario, EnterOnTheExitItemLeavesLikeEsc) {
    extended_key(menu_ready, up);
    key(menu_ready + ms(3000), enter);
    EXPECT_EQ(scripted_run::run_program(), 0);
    EXPECT_EQ(frames().back().grid, content::closing_screen());
}

TEST_F(ShellScenario, KeysQueuedWhenALeavesTheListAreDiscarded) {
    key(menu_ready, enter);             // opens "intro"
    key(menu_ready + ms(3000), esc);    // leaves the list...
    key(menu_ready + ms(3000), enter);  // ...and this one, queued with it, is discarded
    key(menu_ready + ms(9000), esc);    // the main menu again: leave
    EXPECT_EQ(scripted_run::run_program(), 0);
}

TEST_F(ShellScenario, BackFromTheViewerTheListKeepsItsEntryAndANewVisitStartsAtOne) {
    Micros t = menu_ready;
    const auto at = [&t](Micros step) { return t += step; };
    key(t, enter);                     // the main menu's item 1
    extended_key(at(ms(3000)), down);  // entry 2 in the list
    key(at(ms(1000)), enter);          // into the viewer
    key(at(ms(1000)), esc);            // back to the list
    key(at(ms(1000)), esc);            // back to the main menu
    key(at(ms(3000)), enter);          // the same section again
    key(at(ms(3000)), esc);
    key(at(ms(3000)), esc);
    EXPECT_EQ(scripted_run::run_program(), 0);
    // Find the list as it was drawn after the viewer, and after the second visit.
    std::vector<std::string> selected_rows;
    for (const Frame& f : frames()) {
        if (shows(f.grid, content::list_screen(), 1, 14)) selected_rows.push_back(row(f.grid, 18, 27, 32));
    }
    ASSERT_GE(selected_rows.size(), 4U);
    EXPECT_EQ(selected_rows[0], ".,(01 ");
    EXPECT_EQ(selected_rows[1], ".,(02 ");  // before Enter
    EXPECT_EQ(selected_rows[2], ".,(02 ");  // back from the viewer
    EXPECT_EQ(selected_rows.back(), ".,(01 ");
}

TEST_F(ShellScenario, CtrlBreakEndsTheRunWithoutTheShutdown) {
    ctrl_break(menu_ready + ms(100));
    EXPECT_EQ(scripted_run::run_program(), 255);
    EXPECT_EQ(console::cursor().shape, screen::CursorShape::hidden);
    EXPECT_NE(frames().back().grid, content::closing_screen());
}

}  // namespace
