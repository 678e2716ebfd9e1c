// Reading the terminal descriptions the reader meets: colours, cursor, keypad mode and keys come
// from terminfo, and a terminal without a description still gets a working ANSI set.
#include <gtest/gtest.h>

#include <string>

#include "console/terminal/key_decoder.hpp"
#include "console/terminal/terminfo_caps.hpp"

namespace {

using frame_encoder::Colours;

struct Case {
    const char* term;
    Colours colours;
    bool underline;          // can shape the cursor as an underline
    const char* keypad_on;   // application mode, where it has one
    const char* f1;          // what its F1 key sends
    const char* home;        // and its Home key
};

TEST(TerminfoCaps, EachTerminalsDescriptionIsRead) {
    for (const Case& c : {Case{"xterm-256color", Colours::sixteen, true, "\x1b[?1h\x1b=", "\x1bOP", "\x1bOH"},
                          Case{"xterm", Colours::eight, true, "\x1b[?1h\x1b=", "\x1bOP", "\x1bOH"},
                          Case{"screen", Colours::eight, false, "\x1b[?1h\x1b=", "\x1bOP", "\x1b[1~"},
                          Case{"linux", Colours::eight, false, "", "\x1b[[A", "\x1b[1~"},
                          Case{"rxvt", Colours::eight, false, "\x1b=", "\x1b[11~", "\x1b[7~"}}) {
        const terminfo_caps::Capabilities caps = terminfo_caps::read(c.term);
        ASSERT_TRUE(caps.described) << c.term;
        EXPECT_EQ(caps.terminal.colours, c.colours) << c.term;
        EXPECT_EQ(caps.terminal.underline_shape.empty(), !c.underline) << c.term;
        EXPECT_EQ(caps.keypad_on.view(), c.keypad_on) << c.term;
        EXPECT_TRUE(caps.terminal.scroll_region) << c.term;

        // The description's own sequences reach the decoder.
        key_decoder::Decoder decoder;
        terminfo_caps::teach(caps, decoder);
        std::string decoded;
        for (const std::string_view bytes : {std::string_view(c.f1), std::string_view(c.home)}) {
            for (const char b : bytes) {
                const key_decoder::Keys k = key_decoder::feed(decoder, static_cast<std::uint8_t>(b), 0);
                for (std::size_t i = 0; i < k.count; ++i) decoded += std::to_string(k.keys[i].second) + " ";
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
}

}  // namespace
