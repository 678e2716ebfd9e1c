// The whole program against the scripted host: start-up, the main loop and shutdown.
#include <gtest/gtest.h>

#include "console/console.hpp"
#include "content/content.hpp"
#include "tests/support/program_fixture.hpp"
#include "tests/support/scripted_host.hpp"

namespace {

using namespace scripted;

TEST_F(ProgramFixture, EscOnTheFirstMenuShowsTheClosingPictureAndEndsWithZero) {
    extended_key(ms(0), esc);  // typed before the program started: it waits through the pause
    EXPECT_EQ(run_program(), 0);

    const Frame& last = frames().back();
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const auto at = screen::cell_offset(column, row);
            ASSERT_EQ(last.grid[at], content::closing_screen()[at]) << column << "," << row;
        }
    }
    EXPECT_EQ(last.cursor.column, 1);
    EXPECT_EQ(last.cursor.row, 23);
    EXPECT_EQ(last.cursor.shape, screen::CursorShape::underline);
    EXPECT_TRUE(standard_output().empty());
}

}  // namespace
