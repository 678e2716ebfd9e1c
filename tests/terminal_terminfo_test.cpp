// Reading the terminal descriptions the reader meets: colours, cursor and keys come
// from terminfo, and a terminal without a description still gets a working ANSI set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "hosts/terminal/key_decoder.hpp"
#include "hosts/terminal/terminfo_caps.hpp"
#include "tests/vterm/emulator.hpp"
#include "tools/scratch/scratch.hpp"

namespace {

using frame_encoder::Colours;

struct Case {
    const char* term;
    Colours colours;
    bool underline;     // can shape the cursor as an underline
    const char* f1;     // what its F1 key sends
    const char* home;   // and its Home key
    bool scroll_lines;  // scrolls a region by SU and SD
};

TEST(TerminfoCaps, EachTerminalsDescriptionIsRead) {
    for (const Case& c : {Case{"xterm-256color", Colours::sixteen, true, "\x1bOP", "\x1bOH", true},
                          Case{"xterm", Colours::eight, true, "\x1bOP", "\x1bOH", true},
                          Case{"screen", Colours::eight, false, "\x1bOP", "\x1b[1~", true},
                          Case{"linux", Colours::eight, false, "\x1b[[A", "\x1b[1~", false},
                          Case{"rxvt", Colours::eight, false, "\x1b[11~", "\x1b[7~", false}}) {
        const terminfo_caps::Capabilities caps = terminfo_caps::read(c.term);
        ASSERT_TRUE(caps.described) << c.term;
        EXPECT_EQ(caps.terminal.colours, c.colours) << c.term;
        EXPECT_EQ(caps.terminal.underline_shape.empty(), !c.underline) << c.term;
        EXPECT_TRUE(caps.terminal.scroll_region) << c.term;
        EXPECT_EQ(caps.terminal.scroll_lines, c.scroll_lines) << c.term;

        // The description's own sequences reach the decoder.
        key_decoder::Decoder decoder;
        terminfo_caps::teach(caps, decoder);
        std::string decoded;
        for (const std::string_view bytes : {std::string_view(c.f1), std::string_view(c.home)}) {
            for (const char b : bytes) {
                const key_decoder::Keys k = key_decoder::feed(decoder, static_cast<std::uint8_t>(b), 0);
                for (std::size_t i = 0; i < k.count; ++i) decoded += std::to_string(k.keys[i].scan_code) + " ";
            }
        }
        EXPECT_EQ(decoded, "59 71 ") << c.term;
    }
}

TEST(TerminfoCaps, AnUnknownTerminalGetsPlainAnsi) {
    const terminfo_caps::Capabilities caps = terminfo_caps::read("no-such-terminal-zud");
    EXPECT_FALSE(caps.described);
    EXPECT_EQ(caps.terminal.colours, Colours::eight);
    EXPECT_EQ(caps.terminal.hide_cursor.view(), "\x1b[?25l");
    EXPECT_EQ(caps.terminal.show_cursor.view(), "\x1b[?25h");
    EXPECT_EQ(caps.clear.view(), "\x1b[H\x1b[2J");
    EXPECT_FALSE(caps.terminal.scroll_lines);
}

// Descriptions written to trip the reader up, compiled with tic into a directory of their own:
// strings too long to keep whole, a parametrised string that would make the library read a
// number as a string. Each such capability counts as absent; nothing is cut short, nothing
// crashes, and what is sound in the same description is still used.
TEST(TerminfoCaps, CapabilitiesThatCannotBeKeptWholeOrFilledInSafelyCountAsAbsent) {
    const scratch::Directory scratch_directory("zud-terminfo");
    const std::filesystem::path& directory = scratch_directory.path();
    const std::string long_string = "\\E[H" + std::string(40, 'x');
    {
        std::ofstream source(directory / "crafted.src");
        source << "zud-crafted|strings no terminal sends,\n"
               << "\tcolors#16, cols#80, lines#25,\n"
               << "\tclear=" << long_string << ",\n"
               << "\tcivis=\\E[?25l, cnorm=\\E[?25h, sgr0=\\E[m,\n"
               << "\tkcuu1=\\E[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15A, kcud1=\\EOB, kf1=\\E[11~,\n"
               << "\tSs=\\E[%p1%s q, Se=\\E[0 q,\n"
               << "zud-long-se|a cursor shape to undo by its own style,\n"
               << "\tcolors#8, cols#80, lines#25,\n"
               << "\tSs=\\E[%p1%d q, Se=" << long_string << ",\n";
    }
    const std::string compile =
        "tic -x -o '" + directory.string() + "' '" + (directory / "crafted.src").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(compile.c_str()), 0) << "tic (ncurses-bin) could not compile the descriptions";
    ::setenv("TERMINFO", directory.c_str(), 1);

    const terminfo_caps::Capabilities crafted = terminfo_caps::read("zud-crafted");
    const terminfo_caps::Capabilities long_se = terminfo_caps::read("zud-long-se");
    ::unsetenv("TERMINFO");

    ASSERT_TRUE(crafted.described);
    EXPECT_EQ(crafted.clear.view(), "\x1b[H\x1b[2J");  // the ANSI default, not 32 bytes of the long one
    EXPECT_EQ(crafted.terminal.underline_shape.view(), "");
    ASSERT_EQ(crafted.key_count, 2);  // kcuu1 does not fit the key table, and is not learned cut short
    EXPECT_EQ(crafted.keys[0].bytes.view(), "\x1bOB");
    EXPECT_EQ(crafted.keys[0].key.scan_code, key_codes::down);
    EXPECT_EQ(crafted.keys[1].key.scan_code, key_codes::f1);

    ASSERT_TRUE(long_se.described);
    EXPECT_EQ(long_se.terminal.underline_shape.view(), "\x1b[3 q");
    EXPECT_EQ(long_se.terminal.normal_shape.view(), "\x1b[0 q");  // the style's own 0, as Se does not fit
}

// What a user sees in each terminal, from its description alone: every glyph and every attribute,
// the sixteen colours as such where the terminal has them, else the bright ones as bold over the
// eight, and blink everywhere.
TEST(TerminfoCaps, EachTerminalShowsEveryAttributeAsItsDescriptionAllows) {
    struct Shows {
        const char* term;
        vterm::Palette palette;
    };
    screen::ScreenImage all{};
    for (int i = 0; i < 2000; ++i) {
        all[static_cast<std::size_t>(i) * 2] = static_cast<std::uint8_t>(i);
        all[static_cast<std::size_t>(i) * 2 + 1] = static_cast<std::uint8_t>(i / 7 + i % 7 * 37);
    }
    for (const Shows& t :
         {Shows{"xterm-256color", vterm::Palette::sixteen}, Shows{"tmux-256color", vterm::Palette::sixteen},
          Shows{"rxvt-unicode-256color", vterm::Palette::sixteen}, Shows{"xterm", vterm::Palette::eight},
          Shows{"screen", vterm::Palette::eight}, Shows{"linux", vterm::Palette::eight}}) {
        const terminfo_caps::Capabilities caps = terminfo_caps::read(t.term);
        frame_encoder::Shown shown;
        frame_encoder::forget(shown);
        const auto out = std::make_unique<frame_encoder::Output>();
        frame_encoder::encode(caps.terminal, window_size::Window{}, shown, all,
                              screen::Cursor{1, 1, screen::CursorShape::hidden}, *out);
        vterm::Emulator emulator(80, 25);
        emulator.feed(caps.reset_attributes.view());
        emulator.feed(caps.clear.view());
        emulator.feed(out->view());
        EXPECT_EQ(emulator.first_mismatch(all, t.palette), "") << t.term;
    }
}

}  // namespace
