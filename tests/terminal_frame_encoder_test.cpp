// The frame encoder, checked through a real terminal emulator: whatever it sends, the emulator
// must end up showing the grid exactly, in both colour palettes, and it sends no more than changed.
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <ostream>
#include <regex>
#include <string>

#include "base/cp437.hpp"
#include "hosts/terminal/frame_encoder.hpp"
#include "tests/vterm/emulator.hpp"

namespace {

using frame_encoder::Colours;
using screen::CursorShape;
using screen::ScreenImage;

void put(ScreenImage& g, int column, int row, std::uint8_t c, std::uint8_t a) {
    g[screen::cell_offset(column, row)] = c;
    g[screen::cell_offset(column, row) + 1] = a;
}

void put_text(ScreenImage& g, int column, int row, std::string_view text, std::uint8_t a) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        put(g, column + static_cast<int>(i), row, static_cast<std::uint8_t>(text[i]), a);
    }
}

// A busy picture from a fixed seed: every glyph and attribute turns up.
ScreenImage noise(std::uint32_t seed) {
    ScreenImage g{};
    for (std::size_t i = 0; i < g.size(); ++i) {
        seed = seed * 1664525U + 1013904223U;
        g[i] = static_cast<std::uint8_t>(seed >> 24);
    }
    return g;
}

// An article line: words of its own, so that neighbouring lines differ all along.
std::string article_line(int line) {
    static constexpr std::array<std::string_view, 8> words = {"pixel ", "shade ", "dither ", "ansi ",
                                                              "block ", "glyph ", "scene ",  "palette "};
    std::string text;
    for (std::uint32_t seed = static_cast<std::uint32_t>(line) * 2654435761U; text.size() < 60;) {
        seed = seed * 1664525U + 1013904223U;
        text += words[seed >> 29];
    }
    return text.substr(0, 60);
}

// The viewer's window: lines first_line.. on rows 9-24 over a fixed frame, the rest blank, with
// the frame's marks written back over the window's first line as the viewer does.
ScreenImage page(int first_line) {
    ScreenImage g{};
    for (int row = 1; row <= screen::rows; ++row) {
        for (int column = 1; column <= screen::columns; ++column) put(g, column, row, 0, 0x07);
    }
    put_text(g, 1, 1, "[ header that stays ]", 0x1F);
    for (int row = 9; row <= 24; ++row) {
        const int line = first_line + row - 9;
        put_text(g, 3, row, article_line(line), 0x07);
        put_text(g, 65, row, "*", static_cast<std::uint8_t>(0x09 + line % 5));
    }
    put_text(g, 4, 9, ":", 0x01);
    put_text(g, 73, 9, "|____|", 0x07);
    return g;
}

struct Fixture {
    explicit Fixture(Colours colours) {
        terminal.colours = colours;
        terminal.underline_shape.assign("\x1b[3 q");
        terminal.normal_shape.assign("\x1b[0 q");
        frame_encoder::forget(shown);
        emulator.feed("\x1b[H\x1b[2J");
    }

    // Encodes one frame and feeds it to the emulator; returns the bytes sent.
    std::string frame(const ScreenImage& g, screen::Cursor cursor = {1, 1, CursorShape::hidden}) {
        out->size = 0;
        frame_encoder::encode(terminal, window, shown, g, cursor, *out);
        const std::string bytes(out->view());
        emulator.feed(bytes);
        return bytes;
    }

    vterm::Palette palette() const {
        return terminal.colours == Colours::eight ? vterm::Palette::eight : vterm::Palette::sixteen;
    }

    frame_encoder::Terminal terminal{};
    window_size::Window window{};
    frame_encoder::Shown shown{};
    std::unique_ptr<frame_encoder::Output> out = std::make_unique<frame_encoder::Output>();
    vterm::Emulator emulator{80, 25};
};

}  // namespace

namespace frame_encoder {
void PrintTo(Colours colours, std::ostream* os) { *os << (colours == Colours::eight ? "eight" : "sixteen"); }
}  // namespace frame_encoder

namespace {

class EveryPalette : public ::testing::TestWithParam<Colours> {};

INSTANTIATE_TEST_SUITE_P(Terminals, EveryPalette, ::testing::Values(Colours::sixteen, Colours::eight),
                         [](const auto& info) { return info.param == Colours::eight ? "eight" : "sixteen"; });

TEST_P(EveryPalette, EveryGlyphAndAttributeShowsAsOnThePc) {
    Fixture f(GetParam());
    ScreenImage all{};
    for (int i = 0; i < 2000; ++i) {
        all[static_cast<std::size_t>(i) * 2] = static_cast<std::uint8_t>(i);          // every byte, 0-255
        all[static_cast<std::size_t>(i) * 2 + 1] = static_cast<std::uint8_t>(i / 7);  // every attribute
    }
    f.frame(all);
    EXPECT_EQ(f.emulator.first_mismatch(all, f.palette()), "");
}

// Each glyph the encoder sends must take exactly one cell in the C library's idea of a UTF-8
// terminal too, not just in the emulator's, or everything after it on the row would shift.
TEST(FrameEncoder, EveryGlyphIsOneCellWide) {
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (int b = 1; b < 255; ++b) {
        if (b == 32) continue;  // 0, 32 and 255 are sent as a space
        EXPECT_EQ(::wcwidth(static_cast<wchar_t>(cp437::unicode[static_cast<std::size_t>(b)])), 1) << "byte " << b;
    }
    std::setlocale(LC_CTYPE, before.c_str());
}

TEST_P(EveryPalette, AnyRunOfFramesEndsWithTheTerminalShowingTheLast) {
    Fixture f(GetParam());
    ScreenImage g = noise(1);
    f.frame(g);
    ASSERT_EQ(f.emulator.first_mismatch(g, f.palette()), "");
    // Changes of every size and shape: a few cells, whole rows, a page turn, a shifted block.
    for (std::uint32_t step = 0; step < 40; ++step) {
        const ScreenImage other = noise(step + 100);
        const int mode = static_cast<int>(step % 4);
        for (std::size_t i = 0; i < g.size(); i += 2) {
            const bool take = mode == 0   ? (i / 2) % (37 + step) == 0
                              : mode == 1 ? (i / 160) % 3 == step % 3
                                          : mode == 2;
            if (take) {
                g[i] = other[i];
                g[i + 1] = other[i + 1];
            }
        }
        if (mode == 3) {  // rows 5-20 move by a few lines, new lines come in
            const int lines = static_cast<int>(step % 7) - 3;
            const ScreenImage before = g;
            for (int row = 5; row <= 20; ++row) {
                const int from = row + lines;
                for (int column = 1; column <= 80; ++column) {
                    const std::size_t src =
                        from >= 5 && from <= 20 ? screen::cell_offset(column, from) : screen::cell_offset(column, row);
                    const ScreenImage& source = from >= 5 && from <= 20 ? before : other;
                    put(g, column, row, source[src], source[src + 1]);
                }
            }
        }
        f.frame(g);
        ASSERT_EQ(f.emulator.first_mismatch(g, f.palette()), "") << "after step " << step;
    }
}

TEST(FrameEncoder, SendsOnlyWhatChanged) {
    Fixture f(Colours::sixteen);
    ScreenImage g = page(1);
    const std::string first = f.frame(g);
    EXPECT_GT(first.size(), 500U);

    EXPECT_EQ(f.frame(g), "") << "an unchanged frame sends nothing";

    put(g, 40, 12, 'Z', 0x4E);
    const std::string one = f.frame(g);
    EXPECT_EQ(one.find('Z'), one.size() - 1) << "only the one glyph, after a move and a colour";
    EXPECT_LE(one.size(), 20U);

    // Left of where the last frame stopped, on the same row: a move back, not a write in place.
    put(g, 30, 12, 'Y', 0x4E);
    const std::string back = f.frame(g);
    EXPECT_LE(back.size(), 12U);
    EXPECT_EQ(f.emulator.first_mismatch(g, vterm::Palette::sixteen), "");

    // A blank's foreground is invisible: changing only that sends nothing.
    put(g, 70, 3, ' ', 0x0C);
    put(g, 71, 3, 0, 0x0A);
    EXPECT_EQ(f.frame(g), "");
    EXPECT_EQ(f.emulator.first_mismatch(g, vterm::Palette::sixteen), "");
}

TEST(FrameEncoder, PcColoursBecomeTheTerminalsColourNumbers) {
    // The PC counts blue first, terminals red first: each PC colour's SGR, written out by hand.
    struct Case {
        std::uint8_t attribute;
        Colours colours;
        const char* sgr;
    };
    const Case cases[] = {
        {0x01, Colours::sixteen, "\x1b[0;34;40m"},  // blue
        {0x04, Colours::sixteen, "\x1b[0;31;40m"},  // red
        {0x03, Colours::sixteen, "\x1b[0;36;40m"},  // cyan
        {0x06, Colours::sixteen, "\x1b[0;33;40m"},  // brown
        {0x0E, Colours::sixteen, "\x1b[0;93;40m"},  // yellow
        {0x09, Colours::sixteen, "\x1b[0;94;40m"},  // light blue
        {0x1F, Colours::sixteen, "\x1b[0;97;44m"},  // white on blue
        {0x4E, Colours::sixteen, "\x1b[0;93;41m"},  // yellow on red
        {0x0C, Colours::eight, "\x1b[0;1;31;40m"},  // light red as bold red
        {0x63, Colours::eight, "\x1b[0;36;43m"},    // cyan on brown
    };
    for (const Case& c : cases) {
        Fixture f(c.colours);
        ScreenImage g{};
        put(g, 1, 1, 'x', c.attribute);
        const std::string bytes = f.frame(g);
        EXPECT_NE(bytes.find(c.sgr), std::string::npos) << int(c.attribute) << " sent " << bytes;
    }
}

TEST(FrameEncoder, AFullRedrawFollowsForget) {
    Fixture f(Colours::sixteen);
    const ScreenImage g = noise(7);
    f.frame(g);
    f.emulator.feed("\x1b[H\x1b[2J");  // the host clears the screen, say after a resize
    frame_encoder::forget(f.shown);
    f.frame(g);
    EXPECT_EQ(f.emulator.first_mismatch(g, vterm::Palette::sixteen), "");
}

// A terminal scrolls a region either by SU and SD, or by deleting and inserting lines at its top.
class EachScrollWay : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Terminals, EachScrollWay, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "scroll_up_down" : "delete_insert_lines"; });

TEST_P(EachScrollWay, ViewerScrollsByLinesSendOnlyTheNewLines) {
    Fixture f(Colours::sixteen);
    f.terminal.scroll_lines = GetParam();
    Fixture plain(Colours::sixteen);  // the same terminal without a scroll region, for comparison
    plain.terminal.scroll_region = false;
    f.frame(page(1));
    plain.frame(page(1));
    const std::regex scroll_region(GetParam() ? "\x1b\\[[0-9]*[ST]" : "\x1b\\[[0-9]*[ML]");
    struct Case {
        int first_line;
        bool scrolls;
        std::size_t at_most;
    };
    // Down, Up, three Down at once, and a whole new page, which has nothing to scroll. A new line
    // is drawn whole, its 80 cells and a few colour changes, some 85 bytes; the scroll with its
    // region set and set back, the frame marks moved off and back and the cursor moves about 70
    // more.
    for (const Case c : {Case{2, true, 160}, Case{1, true, 160}, Case{4, true, 340}, Case{40, false, 1400}}) {
        const std::string bytes = f.frame(page(c.first_line));
        const std::string drawn = plain.frame(page(c.first_line));
        if (c.scrolls) {
            EXPECT_TRUE(std::regex_search(bytes, scroll_region)) << "to line " << c.first_line;
        }
        EXPECT_LE(bytes.size(), c.at_most) << "to line " << c.first_line;
        EXPECT_LE(bytes.size(), drawn.size()) << "to line " << c.first_line;
        EXPECT_EQ(f.emulator.first_mismatch(page(c.first_line), vterm::Palette::sixteen), "");
    }
}

// No scroll region outlives a frame: each scroll sets its region, scrolls it and sets the whole
// screen again in the same bytes, so that a program killed between frames, beyond catching,
// leaves the terminal scrolling its whole screen. Seen in the emulator: a line feed on the last
// row then scrolls the whole screen, the header on row 1 too.
TEST_P(EachScrollWay, NoScrollRegionOutlivesAFrame) {
    for (const int to_line : {2, 1, 4}) {  // Down, Up, three Down at once
        SCOPED_TRACE(to_line);
        Fixture f(Colours::sixteen);
        f.terminal.scroll_lines = GetParam();
        f.frame(page(3));
        const std::string bytes = f.frame(page(to_line));
        const std::size_t narrowed = bytes.find("\x1b[9;24r");
        ASSERT_NE(narrowed, std::string::npos) << "no scroll";
        EXPECT_NE(bytes.find("\x1b[r", narrowed), std::string::npos) << "the region was not set back";
        EXPECT_FALSE(frame_encoder::region_set(f.shown));
        EXPECT_EQ(f.emulator.first_mismatch(page(to_line), vterm::Palette::sixteen), "");

        f.emulator.feed("\x1b[0;40m\x1b[25H\n");  // the line brought in: black
        ScreenImage moved_up{};
        const ScreenImage shown = page(to_line);
        std::copy(shown.begin() + 160, shown.end(), moved_up.begin());
        for (int column = 1; column <= screen::columns; ++column) put(moved_up, column, 25, 0, 0x07);
        EXPECT_EQ(f.emulator.first_mismatch(moved_up, vterm::Palette::sixteen), "") << "a region is still set";
    }
}

TEST(FrameEncoder, ABlockMovedUpOrDownScrollsOnlyItsOwnRows) {
    // Rows 5-20 move by up to three lines either way while the rows around them stay.
    for (const int lines : {-3, -1, 1, 3}) {
        Fixture f(Colours::sixteen);
        ScreenImage before = noise(3);
        f.frame(before);
        ScreenImage after = before;
        const ScreenImage fresh = noise(4);
        for (int row = 5; row <= 20; ++row) {
            const int from = row + lines;
            const ScreenImage& source = from >= 5 && from <= 20 ? before : fresh;
            const int source_row = from >= 5 && from <= 20 ? from : row;
            std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(screen::cell_offset(1, source_row)), 160,
                        after.begin() + static_cast<std::ptrdiff_t>(screen::cell_offset(1, row)));
        }
        const std::string bytes = f.frame(after);
        EXPECT_NE(bytes.find("\x1b[5;20r"), std::string::npos) << lines;
        EXPECT_EQ(f.emulator.first_mismatch(after, vterm::Palette::sixteen), "") << lines;
    }
}

// The programs people run the reader in claim terminal types they only mostly are: GNU screen
// drops REP and erases in its own background whatever bce says, tmux repeats ASCII alone. So a
// run of one glyph or of blanks in any colour goes out cell by cell, with no repeat and no erase,
// wherever it starts and ends, the last column included.
TEST(FrameEncoder, RunsOfOneGlyphOrOfBlanksAreDrawnCellByCell) {
    struct Case {
        int from;
        int to;
        std::uint8_t glyph;
        std::uint8_t attribute;
    };
    for (const Case c :
         {Case{2, 40, 196, 0x0E}, Case{10, 79, 223, 0x0E}, Case{10, 80, 219, 0x1E}, Case{1, 80, '=', 0x07},
          Case{1, 80, ' ', 0x17}, Case{20, 60, 0, 0x40}, Case{5, 80, 255, 0x30}}) {
        Fixture f(Colours::sixteen);
        ScreenImage g = page(1);
        for (int column = c.from; column <= c.to; ++column) put(g, column, 3, c.glyph, c.attribute);
        if (c.to < screen::columns) put(g, c.to + 1, 3, '#', 0x0E);  // a glyph right after it
        put(g, 40, 4, 'y', 0x07);                                    // and on the next row
        f.frame(page(1));
        const std::string bytes = f.frame(g);
        EXPECT_EQ(f.emulator.first_mismatch(g, vterm::Palette::sixteen), "") << c.from << "-" << c.to;
        EXPECT_FALSE(std::regex_search(bytes, std::regex("\x1b\\[[0-9;]*[bXKJ@P]")))
            << c.from << "-" << c.to << ": " << bytes;
    }
}

// In a window wider than the grid, nothing the encoder sends colours the cells right of column
// 80: no erase runs on to the row's end, no scroll brings in lines in the pen's background.
TEST(FrameEncoder, AWiderWindowKeepsItsOwnBackgroundRightOfTheGrid) {
    Fixture f(Colours::sixteen);
    f.window = window_size::Window{100, 30};
    f.emulator.resize(100, 30);
    f.emulator.feed("\x1b[m\x1b[H\x1b[2J");
    ScreenImage blue = page(1);
    for (int row = 9; row <= 24; ++row) {
        for (int column = 1; column <= screen::columns; ++column) put(blue, column, row, ' ', 0x17);
    }
    for (const ScreenImage& g : {blue, page(1), page(3), page(2), blue}) {
        f.frame(g);
        EXPECT_EQ(f.emulator.first_mismatch(g, vterm::Palette::sixteen), "");
        EXPECT_EQ(f.emulator.first_stale_cell_outside_the_grid(), "");
    }
}

TEST(FrameEncoder, CursorIsShownAtItsCellOrHidden) {
    Fixture f(Colours::sixteen);
    const ScreenImage g = page(1);
    struct Case {
        screen::Cursor cursor;
        bool visible;
    };
    for (const Case c : {Case{{5, 7, CursorShape::startup}, true}, Case{{1, 23, CursorShape::underline}, true},
                         Case{{1, 23, CursorShape::hidden}, false}, Case{{80, 25, CursorShape::underline}, true},
                         Case{{3, 27, CursorShape::underline}, false}}) {
        f.frame(g, c.cursor);
        EXPECT_EQ(f.emulator.cursor_visible(), c.visible) << c.cursor.column << "," << c.cursor.row;
        if (c.visible) {
            EXPECT_EQ(f.emulator.cursor_column(), c.cursor.column);
            EXPECT_EQ(f.emulator.cursor_row(), c.cursor.row);
        }
    }
    EXPECT_EQ(f.emulator.first_mismatch(g, vterm::Palette::sixteen), "");
}

TEST(FrameEncoder, UnderlineShapeIsSetAndUndone) {
    Fixture f(Colours::sixteen);
    const ScreenImage g = page(1);
    EXPECT_NE(f.frame(g, {1, 23, CursorShape::underline}).find("\x1b[3 q"), std::string::npos);
    EXPECT_EQ(f.frame(g, {1, 23, CursorShape::underline}), "");
    EXPECT_NE(f.frame(g, {1, 23, CursorShape::startup}).find("\x1b[0 q"), std::string::npos);
}

TEST(FrameEncoder, WithoutScrollRegionEverythingIsDrawn) {
    Fixture f(Colours::eight);
    f.terminal.scroll_region = false;
    f.frame(page(1));
    const std::string bytes = f.frame(page(2));
    EXPECT_EQ(bytes.find("\x1b[9;24r"), std::string::npos);
    EXPECT_EQ(f.emulator.first_mismatch(page(2), vterm::Palette::eight), "");
}

}  // namespace
