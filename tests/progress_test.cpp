// The progress bar: its cells, its percentage, where it ends, and a total of 0.
#include <gtest/gtest.h>

#include <string>

#include "console/console.hpp"
#include "console/progress.hpp"
#include "hosts/scripted/scripted_host.hpp"
#include "tests/support/runtime_error.hpp"
#include "tests/support/screen_text.hpp"
#include "tools/scripted_run/scripted_run.hpp"

namespace {

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripted::reset();
        scripted_run::reset_all_state();
        console::start();
    }
};

std::string row_text(int row, int from, int to) { return screen_text::row(console::grid(), row, from, to); }

std::string bar(int colons, int dots, std::string_view percent) {
    return std::string(static_cast<std::size_t>(colons), ':') + std::string(static_cast<std::size_t>(dots), '\xFA') +
           " " + std::string(percent) + "%),.";
}

struct Case {
    std::int32_t done;
    std::int32_t total;
    std::int16_t width;
    std::uint8_t column;
    std::uint8_t row;
    int drawn_from;  // the column the drawing starts in, after the clamps
    std::string text;
    int cursor_column;
    int cursor_row;
};

TEST_F(ProgressTest, DrawsCellsAndPercentage) {
    const Case cases[] = {
        // the extraction's own line
        {1, 2167, 16, 41, 23, 41, bar(0, 16, "0"), 63, 23},
        {22, 2167, 16, 41, 23, 41, bar(0, 16, "1"), 63, 23},
        {152, 2167, 16, 41, 23, 41, bar(1, 15, "7"), 63, 23},
        {1084, 2167, 16, 41, 23, 41, bar(8, 8, "50"), 64, 23},
        {2166, 2167, 16, 41, 23, 41, bar(15, 1, "99"), 64, 23},
        {2167, 2167, 16, 41, 23, 41, bar(16, 0, "100"), 65, 23},
        // no cell for a width of 0 or less, at most 74 cells
        {1084, 2167, 0, 41, 23, 41, bar(0, 0, "50"), 48, 23},
        {1084, 2167, -3, 41, 23, 41, bar(0, 0, "50"), 48, 23},
        {0, 1, 100, 1, 1, 1, bar(0, 74, "0"), 1, 2},
        // past the total the bar runs on; below zero the percentage is negative
        {4334, 2167, 16, 41, 23, 41, bar(32, 0, "200"), 1, 24},
        {-108, 2167, 16, 41, 23, 41, bar(0, 16, "-4"), 64, 23},
        // done x 100 wraps in 32 bits, and the percentage is the quotient's low 16 bits
        {30000000, 3, 0, 41, 23, 41, bar(0, 0, "29867"), 51, 23},
        {1000000, 1, 0, 41, 23, 41, bar(0, 0, "-7936"), 51, 23},
        // the position goes through the cursor's clamps (200 arrives as -56)
        {1, 2, 2, 0, 0, 1, bar(1, 1, "50"), 10, 1},
        {1, 2, 2, 200, 5, 1, bar(1, 1, "50"), 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.done) + "/" + std::to_string(c.total) + " width " + std::to_string(c.width));
        console::clear_screen_memory();
        console::draw_progress(c.done, c.total, c.width, c.column, c.row);
        // Read the text back across the row end, as the console wraps it.
        std::string drawn;
        for (std::size_t i = 0; i < c.text.size(); ++i) {
            const int cell = (c.row < 1 ? 0 : c.row - 1) * 80 + c.drawn_from - 1 + static_cast<int>(i);
            drawn += static_cast<char>(console::grid()[static_cast<std::size_t>(cell) * 2]);
        }
        EXPECT_EQ(drawn, c.text);
        EXPECT_EQ(console::cursor().column, c.cursor_column);
        EXPECT_EQ(console::cursor().row, c.cursor_row);
    }
}

TEST_F(ProgressTest, CellsInMagentaTextInBlueOnTheBackgroundKept) {
    console::draw_progress(1084, 2167, 16, 41, 23);
    for (int column = 41; column <= 56; ++column) {
        EXPECT_EQ(console::grid()[screen::cell_offset(column, 23) + 1], 0x05) << column;
    }
    for (int column = 57; column <= 63; ++column) {
        EXPECT_EQ(console::grid()[screen::cell_offset(column, 23) + 1], 0x01) << column;
    }
    EXPECT_EQ(console::text_attribute(), 0x01);
}

TEST_F(ProgressTest, EachRedrawIsPresentedAndBlanksNothingBeyondItsText) {
    console::draw_progress(2167, 2167, 16, 41, 23);
    console::draw_progress(1, 2167, 16, 41, 23);
    ASSERT_EQ(scripted::present_count(), 2U);
    EXPECT_EQ(scripted::frames().back().grid, console::grid());
    EXPECT_EQ(row_text(23, 41, 64), bar(0, 16, "0") + ",.");  // the end of " 100%),." stays
}

TEST_F(ProgressTest, ATotalOfZeroEndsTheRunWithError200) {
    try {
        console::draw_progress(1, 0, 16, 41, 23);
        FAIL() << "the run went on";
    } catch (const scripted::ProgramExit& exit) {
        EXPECT_EQ(exit.code, 200);
    }
    EXPECT_TRUE(is_runtime_error_message(scripted::standard_output(), 200)) << scripted::standard_output();
    EXPECT_EQ(row_text(23, 41, 64), std::string(24, '\0'));
}

}  // namespace
