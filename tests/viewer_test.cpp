// The article viewer: the scroll rules, the three numbers, the window's bytes and the frame marks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "hosts/scripted/scripted_host.hpp"
#include "content/content.hpp"
#include "content/positions.hpp"
#include "run_end/run_end.hpp"
#include "tests/support/screen_text.hpp"
#include "tools/scripted_run/scripted_run.hpp"
#include "viewer/viewer.hpp"
#include "viewer/viewer_parts.hpp"

namespace {

using namespace scripted;
using screen_text::row;

// The three numbers as read off the screen, kept as text so padding and leading zeros are compared
// too: the window's last line, the line count and the percentage.
struct Shown {
    std::string last_line, count, percentage;
};

// Loops that run several cases call SetUp again, so no case sees an earlier one's frames, keys or
// screen.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripted::reset();
        scripted_run::reset_all_state();
        console::start();
    }
    // Opens the entry, presses the keys one by one (extended second codes or plain characters)
    // and returns the numbers shown after each, the opening's first.
    std::vector<Shown> view(std::uint8_t count, std::string_view key, std::uint16_t entry,
                            const std::vector<std::pair<bool, std::uint8_t>>& keys) {
        // Keys are queued 10 ms apart from time 0 and an Esc 10 ms after the last, so the viewer
        // reads every key and then leaves; with no keys the Esc alone closes it.
        Micros t = 0;
        for (const auto& [extended, code] : keys) {
            t += ms(10);
            if (extended) {
                extended_key(t, code);
            } else {
                key_at(t, code);
            }
        }
        key_at(t + ms(10), esc);
        viewer::view_article(count, ShortString<255>(key), ShortString<255>("a title"), ShortString<255>("an author"),
                             entry);
        // One frame is presented per key read: the state before that key.
        std::vector<Shown> shown;
        // For four keys there are five reads, so five frames (the opening, then the state after
        // each key), and the grid after the Esc is the sixth entry.
        for (const Frame& f : frames()) shown.push_back(numbers(f.grid));
        shown.push_back(numbers(console::grid()));
        return shown;
    }
    static void key_at(Micros t, std::uint8_t code) { scripted::key(t, code); }
    // Row 7 holds the last line at columns 53-55 and the count at 57-59, a slash between as in
    // "016/053"; row 6 holds the percentage at 54-56.
    static Shown numbers(const screen::ScreenImage& g) {
        return {row(g, 7, 53, 55), row(g, 7, 57, 59), row(g, 6, 54, 56)};
    }
    static std::pair<bool, std::uint8_t> ext(std::uint8_t code) { return {true, code}; }
    static std::pair<bool, std::uint8_t> plain(std::uint8_t code) { return {false, code}; }

    // Whether rows 9-24 show the unit's stored lines from `first` on, apart from row 9's marks.
    static bool window_shows(int unit, int first) {
        const content::ArticleUnit u = content::unit(unit);
        for (int r = 0; r < 16; ++r) {
            for (int c = 1; c <= 80; ++c) {
                // Row 9's mark cells are skipped, since the marks are drawn over the copied line.
                if (r == 0 && positions::viewer::keeps_mark(c)) continue;
                const std::size_t at = screen::cell_offset(c, 9 + r);
                // Each stored line is 160 bytes, a character and an attribute per column, so line
                // first+r starts at (first+r)*160; any differing byte gives false.
                const std::size_t stored =
                    static_cast<std::size_t>(first + r) * 160 + static_cast<std::size_t>(c - 1) * 2;
                if (console::grid()[at] != u.bytes[stored] || console::grid()[at + 1] != u.bytes[stored + 1])
                    return false;
            }
        }
        return true;
    }
};

// With a 16-line window the top runs from 0 to total-16, 125 for 141 lines: Down at 124 gives 125
// and at 125 stays, PgUp and PgDn move 16 and clamp (17 to 1, 10 to 0, 110 to 125), 16 lines never
// move, and non-scroll keys leave the top.
TEST_F(ViewerTest, ScrollRules) {
    struct Case {
        int total, top;
        std::uint8_t key;
        int want;
    };
    const Case cases[] = {
        // clang-format off
        {141, 0, up, 0}, {141, 5, up, 4}, {141, 125, down, 125}, {141, 124, down, 125}, {141, 10, page_up, 0},
        {141, 17, page_up, 1}, {141, 16, page_up, 0}, {141, 109, page_down, 125}, {141, 16, page_down, 32},
        {141, 93, page_down, 109}, {141, 94, page_down, 110}, {141, 110, page_down, 125}, {141, 50, home, 0},
        {141, 0, end, 125}, {141, 125, end, 125}, {141, 30, enter, 30}, {141, 30, esc, 30}, {141, 30, 'h', 30},
        {141, 30, f1, 30}, {16, 0, down, 0}, {16, 0, end, 0}, {16, 0, page_down, 0}, {17, 0, down, 1},
        {17, 1, down, 1}, {255, 239, down, 239}, {255, 200, page_down, 216}, {255, 224, page_down, 239},
        // clang-format on
    };
    for (const Case& c : cases) {
        SetUp();
        key_at(ms(1), esc);
        // apply_scroll_key takes only the top and the key, so the count its clamp depends on comes
        // from this opening, which the queued Esc closes at once.
        viewer::view_article(static_cast<std::uint8_t>(c.total), ShortString<255>("arti"), {}, {}, 1);
        std::int16_t top = static_cast<std::int16_t>(c.top);
        viewer::apply_scroll_key(top, c.key);
        EXPECT_EQ(top, c.want) << c.total << " lines, top " << c.top << ", key " << int(c.key);
    }
}

// The percentage is the last line over the count, rounded: 16/141 is 11.3 and shows 11, 32/141 is
// 22.7 and shows 23, 125/141 is 88.7 and shows 89.
TEST_F(ViewerTest, AHundredFortyOneLineArticle) {
    const auto shown = view(141, "arti", 1, {ext(page_down), ext(end), ext(page_up), ext(page_down)});
    ASSERT_EQ(shown.size(), 6U);
    EXPECT_EQ(shown[0].last_line, "016");
    EXPECT_EQ(shown[0].count, "141");
    EXPECT_EQ(shown[0].percentage, " 11");
    EXPECT_EQ(shown[1].percentage, " 23");
    EXPECT_EQ(shown[1].last_line, "032");
    EXPECT_EQ(shown[2].last_line, "141");
    EXPECT_EQ(shown[2].percentage, "100");
    EXPECT_EQ(shown[3].last_line, "125");
    EXPECT_EQ(shown[3].percentage, " 89");
    EXPECT_EQ(shown[4].last_line, "141");
    // After the last PgDn the window must show unit 8's stored lines from 125, the highest top for
    // 141 lines.
    EXPECT_TRUE(window_shows(8, 125));
}

TEST_F(ViewerTest, NumbersOnOpening) {
    struct Case {
        std::uint8_t count;
        const char* key;
        int entry;
        Shown want;
    };
    const Case cases[] = {
        {16, "asc11", 10, {"016", "016", "100"}},
        {17, "intro", 1, {"016", "017", " 94"}},
        {206, "inter", 2, {"016", "206", "  8"}},
        {160, "arti", 10, {"016", "160", " 10"}},
    };
    for (const Case& c : cases) {
        SetUp();
        const auto shown = view(c.count, c.key, static_cast<std::uint16_t>(c.entry), {});
        EXPECT_EQ(shown[0].last_line, c.want.last_line) << c.key << " " << c.entry;
        EXPECT_EQ(shown[0].count, c.want.count) << c.key << " " << c.entry;
        EXPECT_EQ(shown[0].percentage, c.want.percentage) << c.key << " " << c.entry;
    }
}

TEST_F(ViewerTest, CapitalsActLikeTheKeysWithTheirCodes) {
    // Q = PgDn, P = Down, O = End, H = Up, I = PgUp, G = Home; lower case and Space only redraw.
    const auto shown =
        view(100, "arti", 2,
             {plain('Q'), plain('P'), plain('O'), plain('H'), plain('I'), plain('G'), plain('q'), plain(' '), ext(f1)});
    // Over 100 lines (top at most 84): PgDn to top 16 shows 032, Down 033, End 100, Up 099, PgUp
    // to top 67 shows 083, Home 016, and q, Space and F1 leave it; ten entries, leaving out the
    // redraw after Esc.
    const char* const want[] = {"016", "032", "033", "100", "099", "083", "016", "016", "016", "016"};
    for (std::size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(shown[i].last_line, want[i]) << i;
}

TEST_F(ViewerTest, TheHundredSixtyLineArticleShowsFiftyTwoForLinesSixtyNineToEightyFour) {
    std::vector<std::pair<bool, std::uint8_t>> keys(68, ext(down));
    const auto shown = view(160, "arti", 10, keys);
    EXPECT_EQ(shown.back().last_line, "084");
    EXPECT_EQ(shown.back().percentage, " 52");
    EXPECT_TRUE(window_shows(5, 68));
}

TEST_F(ViewerTest, TheFirstBoardShowsItsFourteenLinesThenTwoOfTheNextAndNeverMoves) {
    // Sixteen lines fill the window exactly, so the top stays 0 and every key leaves 016 and 100
    // on screen.
    const auto shown = view(16, "bb5", 1, {ext(down), ext(page_down), ext(end), ext(up)});
    for (const Shown& s : shown) {
        EXPECT_EQ(s.last_line, "016");
        EXPECT_EQ(s.percentage, "100");
    }
    EXPECT_TRUE(window_shows(1, 0));  // lines 14 and 15 of the unit are the next board's first
}

TEST_F(ViewerTest, TheFrameMarksStandOnTheWindowsFirstRowAfterEveryCopy) {
    view(141, "arti", 1, {ext(down)});
    const auto& g = console::grid();
    EXPECT_EQ(row(g, 9, 4, 4), ":");
    // The marks carry their own attributes, 0x01 for the colon at column 4 and 0x07 for the
    // bracket ending at column 78.
    EXPECT_EQ(screen_text::attribute_at(g, 4, 9), 0x01);
    EXPECT_EQ(row(g, 9, 73, 78), "|____|");
    EXPECT_EQ(screen_text::attribute_at(g, 78, 9), 0x07);
    EXPECT_TRUE(window_shows(8, 1));
    // Row 25 must equal the viewer screen's; the author and title start at column 18 on rows 6 and
    // 7, the author in 0x0F, and the attribute left at the end has 7 in its low four bits.
    EXPECT_EQ(row(g, 25, 1, 80), row(content::viewer_screen(), 25, 1, 80));
    EXPECT_EQ(row(g, 6, 18, 26), "an author");
    EXPECT_EQ(row(g, 7, 18, 24), "a title");
    EXPECT_EQ(screen_text::attribute_at(g, 18, 6), 0x0F);
    EXPECT_EQ(console::text_attribute() & 0x0F, 7);
}

TEST_F(ViewerTest, EnterAndEscRedrawOnceMore) {
    key_at(ms(1), enter);
    viewer::view_article(53, ShortString<255>("arti"), {}, {}, 4);
    // Enter ends the viewer as Esc does: its one read gives the single frame, and the grid after
    // it is redrawn with top 0 over 53 lines.
    EXPECT_EQ(frames().size(), 1U);  // one wait for a key, then the Enter's redraw and back
    EXPECT_EQ(row(console::grid(), 7, 53, 59), "016/053");
}

TEST_F(ViewerTest, AThirtyCharacterAuthorCoversTheFieldsBracket) {
    key_at(ms(1), esc);
    viewer::view_article(17, ShortString<255>("intro"), ShortString<255>(std::string(30, 'T')),
                         ShortString<255>(std::string(30, 'A')), 1);
    // Both thirty-character strings are written whole, over columns 18-47.
    EXPECT_EQ(row(console::grid(), 6, 18, 47), std::string(30, 'A'));
    EXPECT_EQ(row(console::grid(), 7, 18, 47), std::string(30, 'T'));
}

TEST_F(ViewerTest, ShortArticlesShowTheirLinesOnlyAndNeverScroll) {
    // Four lines of "arti" 5; the rest of the window is empty, not the next article's lines.
    const auto shown = view(4, "arti", 5, {ext(page_down), ext(end), ext(down)});
    for (const Shown& s : shown) {
        EXPECT_EQ(s.last_line, "004");
        EXPECT_EQ(s.count, "04 ");
        EXPECT_EQ(s.percentage, "100");
    }
    const content::ArticleUnit unit7 = content::unit(7);
    EXPECT_EQ(std::memcmp(&console::grid()[screen::cell_offset(1, 10)], unit7.bytes + 232 * 160, 160), 0);
    for (int r = 13; r <= 24; ++r) {
        EXPECT_EQ(row(console::grid(), r, 1, 80), std::string(80, '\0')) << r;
    }
}

TEST_F(ViewerTest, ACountOfZeroNeitherDividesNorMoves) {
    // With no lines the last line reads 000 and the percentage 100 without dividing by the count,
    // and nothing is written to standard output.
    const auto shown = view(0, "arti", 5, {ext(end), ext(page_down)});
    EXPECT_EQ(shown.back().last_line, "000");
    EXPECT_EQ(shown.back().percentage, "100");
    EXPECT_TRUE(standard_output().empty());
}

TEST_F(ViewerTest, AnEntryWithoutStoredLinesShowsAnEmptyWindow) {
    // An entry with stored lines is viewed first; the second, 20 lines long, has none, so after
    // one Down its rows 10-24 hold only zero bytes while the last line reads 017.
    view(141, "arti", 1, {});  // an article seen before
    SetUp();
    const auto shown = view(20, "nope", 1, {ext(down)});
    EXPECT_EQ(shown.back().last_line, "017");
    for (int r = 10; r <= 24; ++r) EXPECT_EQ(row(console::grid(), r, 1, 80), std::string(80, '\0')) << r;
}

TEST_F(ViewerTest, APendingFileErrorEndsTheRunAtTheAuthorWithTheFrameShown) {
    run_end::set_io_error(2);
    // The error is set before the viewer opens, so it throws ProgramExit with that code instead of
    // returning; reaching the next line fails the test.
    try {
        viewer::view_article(141, ShortString<255>("arti"), ShortString<255>("t"), ShortString<255>("a"), 1);
        FAIL() << "the viewer went on";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.code, 2);
    }
    // Row 6's columns 17-43, where the author goes, must still match the plain viewer screen: the
    // frame is shown but the author is not written.
    EXPECT_EQ(row(console::grid(), 6, 17, 43), row(content::viewer_screen(), 6, 17, 43));
}

}  // namespace
