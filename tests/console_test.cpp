// The console's rules on the in-memory grid: clamps, output rules, colours, keys, the end of a run.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "console/console.hpp"
#include "hosts/scripted/scripted_host.hpp"
#include "tests/support/runtime_error.hpp"
#include "tests/support/screen_text.hpp"
#include "run_end/run_end.hpp"

namespace {

using namespace scripted;

// Each test resets the scripted host, the console and run_end state, and only then starts the
// console, so grid, cursor, clock and key script all begin fresh.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripted::reset();
        console::reset_state();
        run_end::reset_state();
        console::start();
    }
    // Grid readers take a 1-based column and row, matching the cursor's numbering: char_at(80, 24)
    // is the last cell of row 24.
    static std::uint8_t char_at(int column, int row) { return screen_text::char_at(console::grid(), column, row); }
    static std::uint8_t attribute_at(int column, int row) {
        return screen_text::attribute_at(console::grid(), column, row);
    }
    static std::string row_text(int row, int from, int to) { return screen_text::row(console::grid(), row, from, to); }
    // Runs `body`, which must end the program; returns the exit code.
    template <typename Body>
    static int exit_code_of(Body body) {
        // The end of a run arrives as a thrown ProgramExit, whose code is returned.
        try {
            body();
        } catch (const ProgramExit& exit) {
            return exit.code;
        }
        // A body that returns normally is a test failure; -1 matches no exit code expected here.
        ADD_FAILURE() << "the program did not end";
        return -1;
    }
};

// Arguments pass through int8_t, so 255 arrives as -1 and 128 as -128. The cases hold columns to
// 1..80 and rows to 1..28, and anything below 1 becomes 1: (-5, 27) gives (1, 27) and (100, 30)
// gives (80, 28).
TEST_F(ConsoleTest, MoveCursorClampsSignedBytes) {
    struct Case {
        int column, row, want_column, want_row;
    };
    const Case cases[] = {{0, 0, 1, 1},    {255, 255, 1, 1},  {100, 30, 80, 28}, {80, 25, 80, 25},
                          {-5, 27, 1, 27}, {127, 28, 80, 28}, {128, 1, 1, 1},    {41, 12, 41, 12}};
    for (const Case& c : cases) {
        console::move_cursor(static_cast<std::int8_t>(c.column), static_cast<std::int8_t>(c.row));
        EXPECT_EQ(console::cursor().column, c.want_column) << c.column << "," << c.row;
        EXPECT_EQ(console::cursor().row, c.want_row) << c.column << "," << c.row;
    }
}

// The colour's low four bits become the foreground and the background nibble is kept. A colour
// above 15 also sets the blink bit 0x80, so 0x17 with 20 (16 + 4) gives 0x94, and 0x07 with 0xFF
// gives 0x8F.
TEST_F(ConsoleTest, SetTextColourKeepsTheBackgroundAndTurnsHighColoursIntoBlink) {
    struct Case {
        std::uint8_t before, colour, after;
    };
    const Case cases[] = {{0x17, 5, 0x15}, {0x17, 20, 0x94}, {0x97, 15, 0x1F}, {0x07, 0xFF, 0x8F}, {0x70, 0, 0x70}};
    // (0x97 starts as 0x17: the start-up attribute loses its blink bit)
    for (const Case& c : cases) {
        console::start(c.before);
        console::set_text_colour(c.colour);
        EXPECT_EQ(console::text_attribute(), c.after) << int(c.before) << " " << int(c.colour);
    }
}

// 'a' lands in column 10 and 'b' in 11. The backspace steps back to 11 and 'c' overwrites 'b'. The
// bell takes no cell, which leaves "ac" with the cursor in column 12.
TEST_F(ConsoleTest, OutputRulesForControlBytesAndGlyphs) {
    console::set_text_colour(14);
    console::move_cursor(10, 5);
    // clang-format off
    console::write_text(std::string("ab\x08" "c\x07", 5));
    // clang-format on
    EXPECT_EQ(row_text(5, 10, 11), "ac");
    EXPECT_EQ(console::cursor().column, 12);
    EXPECT_EQ(bells(), 1);
    console::write_text("\r");
    EXPECT_EQ(console::cursor().column, 1);
    console::write_text("\x08");  // no move left of column 1
    EXPECT_EQ(console::cursor().column, 1);
    // A line feed also returns the cursor to column 1.
    console::write_text("\n");
    EXPECT_EQ(console::cursor().row, 6);
    EXPECT_EQ(console::cursor().column, 1);
    // Every other byte below 32 is a glyph.
    console::write_text(std::string("\x00\x01\x09\x0B\x0C\x1A\x1B", 7));
    EXPECT_EQ(row_text(6, 1, 7), std::string("\x00\x01\x09\x0B\x0C\x1A\x1B", 7));
    // Colour 14 on the start-up background of 0 gives attribute 0x0E.
    EXPECT_EQ(attribute_at(3, 6), 0x0E);
}

// After the 80th x in row 24 the cursor wraps to column 1 of row 25 without scrolling.
TEST_F(ConsoleTest, WrapAfterColumnEightyAndScrollAtRowTwentyFive) {
    console::move_cursor(1, 24);
    console::write_text(std::string(80, 'x'));
    EXPECT_EQ(console::cursor().column, 1);
    EXPECT_EQ(console::cursor().row, 25);
    EXPECT_EQ(char_at(80, 24), 'x');

    console::put_text_at(1, 1, 0x4E, "top");
    console::set_text_colour(2);
    console::move_cursor(1, 25);
    console::write_text(std::string(80, 'y'));  // a character in column 80 of row 25 scrolls
    EXPECT_EQ(console::cursor().row, 25);
    EXPECT_EQ(console::cursor().column, 1);
    // The scroll moves every row up by one: the y's from row 25 to 24 and the x's from 24 to 23.
    EXPECT_EQ(char_at(1, 24), 'y');
    EXPECT_EQ(char_at(1, 23), 'x');
    EXPECT_EQ(char_at(1, 25), ' ');
    EXPECT_EQ(attribute_at(1, 25), 0x02);  // the new row is blank in text_attribute
    EXPECT_NE(row_text(1, 1, 3), "top");   // row 1 scrolled away
}

// The start column is 41 minus half the length, rounded down: length 1 starts at 41, 20 at 31 and
// 78 at 2. Each call then ends the line, leaving the cursor at column 1 of the next row.
TEST_F(ConsoleTest, CentredLines) {
    // An empty text only ends the line.
    console::write_centered_line("", 24);
    EXPECT_EQ(console::cursor().row, 25);
    EXPECT_EQ(console::cursor().column, 1);

    console::clear_screen_memory();
    const std::string long_text(78, 'd');
    console::write_centered_line(long_text, 24);
    // clear_screen_memory zeroed the grid, so cells the text does not cover read as 0, not as
    // spaces.
    EXPECT_EQ(char_at(1, 24), 0);
    EXPECT_EQ(row_text(24, 2, 79), long_text);
    EXPECT_EQ(char_at(80, 24), 0);
    EXPECT_EQ(console::cursor().row, 25);

    console::write_centered_line("c", 12);
    EXPECT_EQ(char_at(41, 12), 'c');
    console::write_centered_line(std::string(20, 't'), 13);
    EXPECT_EQ(row_text(13, 31, 50), std::string(20, 't'));
    EXPECT_EQ(char_at(30, 13), 0);

    console::put_text_at(1, 1, 7, "first");
    console::write_centered_line("last", 25);  // its line end scrolls the screen
    EXPECT_EQ(row_text(24, 39, 42), "last");
    EXPECT_NE(row_text(1, 1, 5), "first");
}

// The width pads with spaces on the left and is ignored when the digits need more room. The most
// negative 32-bit value prints in full, and the cursor ends one past the text.
TEST_F(ConsoleTest, WriteNumber) {
    const std::pair<std::pair<int, int>, const char*> cases[] = {
        {{-5, 0}, "-5"}, {{7, 3}, "  7"}, {{0, 0}, "0"}, {{12345, 2}, "12345"}, {{-2147483647 - 1, 0}, "-2147483648"},
    };
    for (const auto& [args, expected] : cases) {
        console::clear_screen_memory();
        console::move_cursor(1, 1);
        console::write_number(args.first, static_cast<std::int16_t>(args.second));
        EXPECT_EQ(row_text(1, 1, static_cast<int>(std::string(expected).size())), expected);
        EXPECT_EQ(console::cursor().column, static_cast<int>(std::string(expected).size()) + 1);
    }
}

// put_text_at stores characters with its own attribute straight into the grid, leaving cursor and
// text colour untouched.
TEST_F(ConsoleTest, DirectOperationsLeaveCursorAndColourAlone) {
    console::set_text_colour(3);
    console::move_cursor(5, 5);
    console::put_text_at(73, 9, 7, "|____|");
    EXPECT_EQ(row_text(9, 73, 78), "|____|");
    EXPECT_EQ(attribute_at(78, 9), 7);
    EXPECT_EQ(console::cursor().column, 5);
    EXPECT_EQ(console::text_attribute(), 3);

    console::put_text_at(79, 3, 1, "wrap");  // runs on at column 1 of the next row
    EXPECT_EQ(row_text(3, 79, 80), "wr");
    EXPECT_EQ(row_text(4, 1, 2), "ap");
    console::put_text_at(79, 25, 1, "edge");  // cells past the screen are not written
    EXPECT_EQ(row_text(25, 79, 80), "ed");
    console::put_text_at(1, 0, 1, "x");  // row 0 wraps to an offset far past the screen
    console::put_text_at(5, 5, 9, "");

    // clear_screen_memory zeroes every image byte but keeps the cursor. clear_window instead fills
    // each cell with a space in the text attribute and homes the cursor.
    console::clear_screen_memory();
    for (std::size_t i = 0; i < screen::image_bytes; ++i) ASSERT_EQ(console::grid()[i], 0);
    EXPECT_EQ(console::cursor().column, 5);

    console::set_text_colour(6);
    console::move_cursor(9, 9);
    console::clear_window();
    for (std::size_t i = 0; i < screen::image_bytes; i += 2) {
        ASSERT_EQ(console::grid()[i], ' ');
        ASSERT_EQ(console::grid()[i + 1], 6);
    }
    EXPECT_EQ(console::cursor().column, 1);
    EXPECT_EQ(console::cursor().row, 1);
}

// The script queues an extended up key, an 'a', and an extended key whose second code is 0. The
// first read gives 0 and holds the up code back as pending.
TEST_F(ConsoleTest, ExtendedKeysComeAsZeroThenTheirSecondCode) {
    extended_key(0, up);
    key(0, 'a');
    extended_key(0, 0);  // the keystroke a Ctrl+Break leaves reads as 3
    EXPECT_EQ(console::read_key(), 0);
    EXPECT_TRUE(console::key_waiting());
    console::flush_keys();  // keeps the pending second code
    // The 'a' and the Ctrl+Break keystroke were both discarded by the flush.
    EXPECT_EQ(console::queued_keys(), 0);
    EXPECT_EQ(console::read_key(), up);
    EXPECT_FALSE(console::key_waiting());

    // Without a flush, the keystroke with second code 0 reads as 3 after the 'a'.
    scripted::reset();
    key(0, 'a');
    extended_key(0, 0);
    EXPECT_EQ(console::read_key(), 'a');
    EXPECT_EQ(console::read_key(), 3);
}

// Twenty keys arrive between 100 and 119 ms, during the 7000 ms pause. The queue keeps only the
// first key_queue_capacity of them, in typing order, and the rest are lost.
TEST_F(ConsoleTest, KeysTypedDuringADelayWaitInOrderUpToFifteen) {
    for (int i = 0; i < 20; ++i) key(ms(100 + static_cast<unsigned>(i)), static_cast<std::uint8_t>('a' + i));
    console::delay_ms(7000);
    EXPECT_EQ(now(), ms(7000));
    EXPECT_TRUE(console::key_waiting());
    EXPECT_EQ(console::queued_keys(), console::key_queue_capacity);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(console::read_key(), 'a' + i);
    // A zero pause returns at once without moving the clock.
    console::delay_ms(0);
    EXPECT_EQ(now(), ms(7000));
}

// Five 5 ms pauses with drawing between; each row makes one wake-up late, and gives when each
// pause then ends.
TEST_F(ConsoleTest, ARunOfPausesMakesUpALateWakeUpButNotAHoldOverTheBound) {
    // late_from and late_by schedule the one late wake-up; ends holds the clock expected after
    // each of the five pauses.
    struct Case {
        const char* what;
        Micros late_from;
        Micros late_by;
        std::array<Micros, 5> ends;
    };
    // Pauses aim at deadlines 5 ms after the previous deadline, not after the wake-up: 1.5 ms late
    // at 10 ms ends the second pause at 11.5 ms, yet the third still at 15. At 46 ms late, pauses
    // return at once until the deadlines catch up. At 51 ms late the pace restarts from the
    // wake-up at 61 ms.
    const Case cases[] = {
        {"on time", 0, 0, {ms(5), ms(10), ms(15), ms(20), ms(25)}},
        {"1.5 ms late: the next step is shorter by as much", ms(10), 1500, {ms(5), 11'500, ms(15), ms(20), ms(25)}},
        {"a step and more late: the next is not shown", ms(10), ms(7), {ms(5), ms(17), ms(17), ms(20), ms(25)}},
        {"a hold up to the bound is made up", ms(10), ms(46), {ms(5), ms(56), ms(56), ms(56), ms(56)}},
        {"a hold over the bound is not", ms(10), ms(51), {ms(5), ms(61), ms(66), ms(71), ms(76)}},
        {"a stopped process resumes at the pace",
         ms(10),
         ms(60'000),
         {ms(5), ms(60'010), ms(60'015), ms(60'020), ms(60'025)}},
    };
    for (const Case& c : cases) {
        // Host and console are reset for every case, so each starts with the clock at 0 and no
        // earlier deadline.
        scripted::reset();
        console::reset_state();
        if (c.late_by > 0) late_wake(c.late_from, c.late_by);
        for (std::size_t i = 0; i < c.ends.size(); ++i) {
            console::move_cursor(static_cast<std::int8_t>(10 + i), 18);
            console::write_char('x');
            console::delay_ms(5);
            EXPECT_EQ(now(), c.ends[i]) << c.what << ", pause " << i + 1;
        }
    }
}

// Woken 2 ms late at 5 ms, the first pause ends at 7. read_key then waits for the key at 9, and
// the next pause counts from that call and ends at 14, instead of returning at once for the missed
// 10 ms deadline.
TEST_F(ConsoleTest, APauseAfterAWaitForAKeyOrAfterAFreshClockStartsFromItsCall) {
    late_wake(ms(5), ms(2));  // a run would make this up with the pause after the key
    key(ms(9), 'k');
    console::delay_ms(5);
    EXPECT_EQ(now(), ms(7));
    EXPECT_EQ(console::read_key(), 'k');  // waits from 7 to 9 ms
    console::delay_ms(5);
    EXPECT_EQ(now(), ms(14));

    scripted::reset();  // the clock is at 0 again, before the last pause's deadline
    console::delay_ms(7000);
    // The old 14 ms deadline is dropped, so the pause takes its full 7000 ms.
    EXPECT_EQ(now(), ms(7000));
}

// With an I/O error pending, text, number and line-end writes neither draw nor move the cursor.
TEST_F(ConsoleTest, PendingFileErrorSilencesConsoleWrites) {
    console::move_cursor(3, 3);
    run_end::set_io_error(2);
    console::write_text("nothing");
    console::write_number(5, 0);
    console::write_line();
    EXPECT_EQ(char_at(3, 3), 0);
    EXPECT_EQ(console::cursor().column, 3);
    EXPECT_EQ(console::cursor().row, 3);
    console::put_text_at(3, 3, 7, "d");  // direct stores still act
    EXPECT_EQ(char_at(3, 3), 'd');
}

// stop_with_error writes the runtime error message for the number, and the run ends with that
// number as its exit code.
TEST_F(ConsoleTest, StopWithErrorWritesTheMessageAndExitsWithTheNumber) {
    EXPECT_EQ(exit_code_of([] { console::stop_with_error(2); }), 2);
    EXPECT_TRUE(is_runtime_error_message(standard_output(), 2)) << standard_output();

    scripted::reset();
    console::check_io();  // nothing pending: nothing happens
    run_end::set_io_error(106);
    EXPECT_EQ(exit_code_of([] { console::check_io(); }), 106);
    EXPECT_TRUE(is_runtime_error_message(standard_output(), 106)) << standard_output();
}

// Both lambdas call check_io with the same error pending, but from different places, and the two
// messages must differ.
TEST_F(ConsoleTest, EachCheckingPlaceHasItsOwnLocation) {
    run_end::set_io_error(5);
    exit_code_of([] { console::check_io(); });
    const std::string first(standard_output());
    scripted::reset();
    exit_code_of([] { console::check_io(); });
    EXPECT_NE(std::string(standard_output()), first);
}

// Ctrl-Break arrives at 50 ms while read_key waits. "^C" is written at the cursor, the line end
// moves to column 1 of row 11, and the run ends with 255.
TEST_F(ConsoleTest, CtrlBreakWhileReadingAKeyEndsWithCaretC) {
    ctrl_break(ms(50));
    console::move_cursor(10, 10);
    run_end::set_io_error(2);  // ^C is written even while file errors silence output
    EXPECT_EQ(exit_code_of([] { console::read_key(); }), 255);
    EXPECT_EQ(row_text(10, 10, 11), "^C");
    EXPECT_EQ(console::cursor().row, 11);
    EXPECT_EQ(console::cursor().column, 1);
}

// The break at 1 ms and the key at 2 ms both fall inside the 10 ms pause, which still runs its
// course. The next write puts its 'w' first, then "^C", ends the run with 255 and leaves the key
// queue empty.
TEST_F(ConsoleTest, CtrlBreakIsActedOnAtTheNextConsoleWriteNotDuringADelay) {
    ctrl_break(ms(1));
    key(ms(2), 'k');
    console::delay_ms(10);
    console::move_cursor(1, 1);
    console::set_text_colour(4);
    EXPECT_EQ(exit_code_of([] { console::write_char('w'); }), 255);
    EXPECT_EQ(row_text(1, 1, 3), "w^C");
    EXPECT_EQ(console::queued_keys(), 0);
}

}  // namespace
