// The main menu in virtual time: the label's resting places, the slides' order and pace, the help
// picture, and what the menu leaves for the shell.
#include <gtest/gtest.h>

#include "console/console.hpp"
#include "hosts/scripted/scripted_host.hpp"
#include "content/content.hpp"
#include "content/positions.hpp"
#include "menus/label_slides.hpp"
#include "menus/menus.hpp"
#include "run_end/run_end.hpp"
#include "tests/support/runtime_error.hpp"
#include "tests/support/screen_text.hpp"
#include "tools/scripted_run/scripted_run.hpp"

namespace {

using namespace scripted;
using screen_text::row;
using positions::menu::track_first;
using positions::menu::track_last;
using positions::menu::track_row;

constexpr Micros slide_in_right = ms(189 * 5);
constexpr Micros slide_out_right = ms(196 * 5);
constexpr Micros slide_in_left = ms(182 * 5);
constexpr Micros slide_out_left = ms(189 * 5);

class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripted::reset();
        scripted_run::reset_all_state();
        console::start();
        console::put_screen(content::menu_screen());
    }
    static std::string track() { return row(console::grid(), track_row, track_first, track_last); }
    static std::string label_at(int column) { return row(console::grid(), track_row, column, column + 6); }
    static bool track_blank_but(const screen::ScreenImage& grid, int column) {
        for (int c = track_first; c <= track_last; ++c) {
            if (c != column && screen_text::char_at(grid, c, track_row) != ' ') return false;
        }
        return true;
    }
    menus::Choice choice;  // what the menu handed back
};

TEST_F(MainMenuTest, EnterOrEscAsTheFirstKeyLeaveOnItemOneWithoutASlide) {
    for (const std::uint8_t key_code : {enter, esc}) {
        SetUp();
        key(0, key_code);
        choice = menus::run_main_menu();
        EXPECT_EQ(choice.key, key_code);
        EXPECT_EQ(choice.item, 1);
        EXPECT_EQ(label_at(37), " intr0 ");
        EXPECT_EQ(now(), slide_in_right);  // only the opening slide ran
        EXPECT_EQ(console::cursor().column, 78);
        EXPECT_EQ(console::cursor().row, 1);
    }
}

TEST_F(MainMenuTest, DownSlidesOutRightAndInFromTheLeftAtFiveMillisecondsAStep) {
    extended_key(0, down);
    key(slide_in_right + ms(1), esc);
    choice = menus::run_main_menu();
    // Down: slide-out 196 steps plus slide-in 189 steps, nothing more.
    EXPECT_EQ(choice.key, esc);
    EXPECT_EQ(choice.item, 2);
    // Every step presented the grid before its 5 ms pause.
    const auto& all = frames();
    ASSERT_GE(all.size(), 189U + 196 + 189);
    for (std::size_t i = 1; i < 189 + 196 + 189; ++i) ASSERT_EQ(all[i].time - all[i - 1].time, ms(5)) << i;
    // After the Down the new label rests at 37-43, the letters having come in from 7 down to 1.
    const screen::ScreenImage& rested = all[189 + 196 + 189 - 1].grid;
    EXPECT_EQ(row(rested, 18, 37, 42), "art1cl");                       // letter 7 just took its place at 43
    EXPECT_EQ(screen_text::char_at(all[189 + 196].grid, 14, 18), 's');  // letter 7 first
    EXPECT_EQ(now(), slide_in_right + slide_out_right + slide_in_right + slide_out_right);
    EXPECT_TRUE(track_blank_but(console::grid(), 0));  // Esc took the label off
}

// Three wake-ups come late, during the opening slide, the Down and the Esc's slide-out: by a few
// milliseconds, which the next step makes up, or by a stall, which no step hurries to make up.
TEST_F(MainMenuTest, TheSlidesMakeUpLateWakeUpsButNotStalls) {
    struct Case {
        const char* what;
        Micros late_by;
        Micros ends_later_by;
    };
    for (const Case c : {Case{"late wake-ups", 3000, 0}, Case{"stalls", ms(300), 3 * ms(300)}}) {
        SetUp();
        extended_key(0, down);
        key(slide_in_right + ms(400), esc);  // typed during the Down, after a stall in the opening slide
        for (const Micros at : {ms(500), ms(1800), ms(3400)}) late_wake(at, c.late_by);
        choice = menus::run_main_menu();
        EXPECT_EQ(choice.key, esc) << c.what;
        EXPECT_EQ(now(), 2 * (slide_in_right + slide_out_right) + c.ends_later_by) << c.what;
        // A frame for every step, each shown 5 ms; but a late one, and the one after it, which
        // is shorter by no more than the lateness it repays and only when it repays some.
        const auto& all = frames();
        const std::size_t steps = 189 + 196 + 189 + 196;
        ASSERT_GE(all.size(), steps) << c.what;
        int late = 0;
        int shortened = 0;
        for (std::size_t i = 1; i < steps; ++i) {
            const Micros shown = all[i].time - all[i - 1].time;
            if (shown == ms(5)) continue;
            if (shown == ms(5) + c.late_by) {
                ++late;
            } else {
                ++shortened;
                EXPECT_EQ(shown, ms(5) - c.late_by) << c.what << ", step " << i;
            }
        }
        EXPECT_EQ(late, 3) << c.what;
        EXPECT_EQ(shortened, c.ends_later_by == 0 ? 3 : 0) << c.what;
    }
}

TEST_F(MainMenuTest, ItemsWrapAndRestOneColumnApartByDirection) {
    struct Case {
        std::vector<std::uint8_t> keys;  // extended second codes, or plain codes below 32
        std::string label;
        int column;
        int item;
    };
    const Case cases[] = {
        {{up}, "  x1t  ", 38, 7},
        {{up, down}, " intr0 ", 37, 1},
        {{down, down}, "1ntrvws", 37, 3},
        {{'P', 'H'}, " intr0 ", 38, 1},  // capital P and H act as Down and Up
    };
    for (const Case& c : cases) {
        SetUp();
        Micros t = 0;
        for (const std::uint8_t k : c.keys) {
            if (k == up || k == down) {
                extended_key(t, k);
            } else {
                key(t, k);
            }
            t += ms(3000);  // each key after the slides of the one before
        }
        key(t, enter);
        // Stop just before Enter's slide-out to see the resting label.
        choice = menus::run_main_menu();
        EXPECT_EQ(choice.item, c.item);
        const auto& all = frames();
        // The frame presented by the first step of Enter's slide-out shows the resting label
        // except for the first letter that moved; look one frame earlier: the last slide-in step.
        const screen::ScreenImage* rested = nullptr;
        for (const Frame& f : all) {
            if (f.time < t) rested = &f.grid;
        }
        ASSERT_NE(rested, nullptr);
        std::string shown = row(*rested, 18, c.column, c.column + 6);
        EXPECT_EQ(shown.substr(0, 6), c.label.substr(0, 6)) << c.label;
    }
}

TEST_F(MainMenuTest, AMismatchedSlideOutStillEmptiesTheTrack) {
    // The opening label came in from the left; Up takes it off leftward, one column off.
    extended_key(0, up);
    key(ms(5000), esc);
    choice = menus::run_main_menu();
    // The first frame of the slide-in from the right shows letter 1 of "  x1t  " at column 66
    // (a blank) and nothing else on the track.
    const auto& all = frames();
    const std::size_t first_in = 189 + 189;  // opening slide, then the slide-out of 189 steps
    ASSERT_GT(all.size(), first_in);
    EXPECT_EQ(all[first_in].time, slide_in_right + slide_out_left);
    EXPECT_TRUE(track_blank_but(all[first_in].grid, 66));
    // Mid-way, the first blank of a letter's slide-out fell on its neighbour: after letter 1's
    // first step, column 38 (letter 2 of " intr0 ") is blank though letter 2 has not moved yet.
    EXPECT_EQ(screen_text::char_at(all[189].grid, 37, 18), ' ');  // letter 1 is a blank itself
    EXPECT_EQ(screen_text::char_at(all[189].grid, 38, 18), ' ');
    EXPECT_EQ(screen_text::char_at(all[189].grid, 39, 18), 'n');
    EXPECT_EQ(choice.item, 7);
}

TEST_F(MainMenuTest, UnacceptedKeysChangeNothing) {
    for (const char k : std::string_view(" \t5phx")) key(0, static_cast<std::uint8_t>(k));
    extended_key(0, home);  // Home means nothing here: a 0, then 71
    key(ms(10), esc);
    choice = menus::run_main_menu();
    EXPECT_EQ(choice.item, 1);
    EXPECT_EQ(now(), slide_in_right);
    EXPECT_EQ(label_at(37), " intr0 ");
}

TEST_F(MainMenuTest, HelpShowsUntilAKeyWhichIsDiscardedThenTheLabelComesInFromTheLeft) {
    extended_key(0, up);  // leftward: the label would come in from the right
    key(ms(4000), ';');   // the semicolon is F1's code
    key(ms(9000), 'x');   // ends the help, never reaches the menu
    key(ms(9000), 'y');   // also discarded by the flush
    key(ms(12000), enter);
    choice = menus::run_main_menu();
    bool help_seen = false;
    for (const Frame& f : frames()) help_seen = help_seen || f.grid == content::help_screen();
    EXPECT_TRUE(help_seen);
    EXPECT_EQ(choice.key, enter);
    EXPECT_EQ(choice.item, 7);
    // After the help the label came in from the left (done long before the Enter at 12 s), and
    // Enter took it off leftward, the direction of the last move.
    EXPECT_EQ(frames()[frames().size() - 189].time, ms(12000));
    EXPECT_EQ(now(), ms(12000) + slide_out_left);
    EXPECT_EQ(frames()[frames().size() - 189 - 1].grid[screen::cell_offset(37, 18)], ' ');
    EXPECT_EQ(frames()[frames().size() - 189 - 1].grid[screen::cell_offset(38, 18)], ' ');
    EXPECT_EQ(frames()[frames().size() - 189 - 1].grid[screen::cell_offset(39, 18)], 'x');  // "  x1t  " from column 37
    EXPECT_EQ(row(console::grid(), 18, 12, 12), "[");
}

TEST_F(MainMenuTest, APendingFileErrorEndsTheRunAtTheFirstLetter) {
    run_end::set_io_error(103);
    try {
        choice = menus::run_main_menu();
        FAIL() << "the menu went on";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.code, 103);
    }
    EXPECT_EQ(now(), 0U);  // before any pause or key
    EXPECT_TRUE(is_runtime_error_message(standard_output(), 103)) << standard_output();
}

TEST(LabelParts, SplitAndParts) {
    menus::split_label("art1cls");
    std::string letters;
    for (int k = 1; k <= 7; ++k) letters += menus::label_letters()[static_cast<std::size_t>(k)].view();
    EXPECT_EQ(letters, "art1cls");
    EXPECT_EQ(menus::left_part("abc", 2).view(), "ab");
    EXPECT_EQ(menus::right_part("abc", 2).view(), "bc");
    EXPECT_EQ(menus::left_part("", 1).view(), "");
    EXPECT_EQ(menus::right_part("abc", 0).view(), "");
}

}  // namespace
