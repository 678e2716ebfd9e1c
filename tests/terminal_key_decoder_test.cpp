// The key decoder: what each terminal sends for a key becomes the PC's keystroke, whole or split
// over reads; a lone Esc is told from a sequence by time; nothing unknown leaks out as keys.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/key_decoder.hpp"

namespace {

using key_decoder::Decoder;
using key_decoder::esc_timeout;
using key_decoder::Micros;

constexpr key_codes::KeyStroke extended(std::uint8_t second) { return {0, second}; }
constexpr key_codes::KeyStroke up = extended(key_codes::up), down = extended(key_codes::down),
                               left = extended(key_codes::left), right = extended(key_codes::right),
                               home = extended(key_codes::home), end = extended(key_codes::end);
constexpr key_codes::KeyStroke page_up = extended(key_codes::page_up), page_down = extended(key_codes::page_down),
                               f1 = extended(key_codes::f1), f2 = extended(key_codes::function_key(2)),
                               f5 = extended(key_codes::function_key(5)), f10 = extended(key_codes::function_key(10));
constexpr key_codes::KeyStroke insert = extended(key_codes::insert), del = extended(key_codes::del),
                               enter{key_codes::enter, 0}, esc{key_codes::esc, 0};

std::string describe(const std::vector<key_codes::KeyStroke>& keys) {
    std::string text;
    for (const key_codes::KeyStroke k : keys)
        text += "{" + std::to_string(k.code) + "," + std::to_string(k.scan_code) + "} ";
    return text;
}

// Feeds `bytes` starting at `at`, `gap` apart, then lets any pending Esc time out.
std::vector<key_codes::KeyStroke> decode(Decoder& d, std::string_view bytes, Micros at = 1'000'000, Micros gap = 0) {
    std::vector<key_codes::KeyStroke> keys;
    for (const char c : bytes) {
        const key_decoder::Keys out = key_decoder::feed(d, static_cast<std::uint8_t>(c), at);
        keys.insert(keys.end(), out.keys.begin(), out.keys.begin() + out.count);
        at += gap;
    }
    const key_decoder::Keys out = key_decoder::expire(d, at + esc_timeout);
    keys.insert(keys.end(), out.keys.begin(), out.keys.begin() + out.count);
    return keys;
}

struct Case {
    const char* terminal;
    std::string_view bytes;
    std::vector<key_codes::KeyStroke> keys;
};

// What each terminal sends for the reader's keys, and for some it does not use.
const std::vector<Case> sequences = {
    // clang-format off
    {"xterm normal", "\x1b[A", {up}},          {"xterm normal", "\x1b[B", {down}},
    {"xterm normal", "\x1b[C", {right}},       {"xterm normal", "\x1b[D", {left}},
    {"xterm normal", "\x1b[H", {home}},        {"xterm normal", "\x1b[F", {end}},
    {"xterm", "\x1b[5~", {page_up}},           {"xterm", "\x1b[6~", {page_down}},
    {"xterm", "\x1bOP", {f1}},                 {"xterm", "\x1b[2~", {insert}},
    {"xterm", "\x1b[3~", {del}},               {"xterm", "\x1b[21~", {f10}},
    {"xterm application", "\x1bOA", {up}},     {"xterm application", "\x1bOB", {down}},
    {"xterm application", "\x1bOH", {home}},   {"xterm application", "\x1bOF", {end}},
    {"xterm keypad", "\x1bOM", {enter}},       {"xterm keypad", "\x1bOq", {key_codes::KeyStroke{'1', 0}}},
    {"xterm Ctrl", "\x1b[1;5A", {up}},         {"xterm Shift", "\x1b[1;2B", {down}},
    {"xterm Alt", "\x1b[5;3~", {page_up}},     {"xterm Shift", "\x1b[1;2P", {f1}},
    {"xterm Ctrl", "\x1b[1;5H", {home}},       {"old xterm", "\x1bO5A", {up}},
    {"xterm Ctrl", "\x1b[1;5P", {f1}},         {"old xterm Shift", "\x1bO2P", {f1}},
    {"xterm Shift", "\x1b[1;2F", {end}},       {"xterm Ctrl+Alt", "\x1b[6;7~", {page_down}},
    {"VT220/screen/tmux", "\x1b[1~", {home}},  {"VT220/screen/tmux", "\x1b[4~", {end}},
    {"rxvt", "\x1b[7~", {home}},               {"rxvt", "\x1b[8~", {end}},
    {"rxvt", "\x1b[11~", {f1}},                {"rxvt", "\x1b[15~", {f5}},
    {"rxvt Ctrl", "\x1b[11^", {f1}},           {"VT220 Shift", "\x1b[11;2~", {f1}},
    {"rxvt Ctrl", "\x1b[5^", {page_up}},       {"rxvt Shift", "\x1b[6$", {page_down}},
    {"rxvt Shift", "\x1b[a", {up}},            {"rxvt Ctrl", "\x1bOb", {down}},
    {"rxvt Alt", "\x1b\x1b[A", {up}},          {"rxvt Alt", "\x1b\x1b[6~", {page_down}},
    {"Linux console", "\x1b[[A", {f1}},        {"Linux console", "\x1b[[B", {f2}},
    {"Linux console", "\x1b[[E", {f5}},        {"any", "\r", {enter}},
    {"any", "\n", {enter}},                    {"any", "x", {key_codes::KeyStroke{'x', 0}}},
    {"any", "H", {key_codes::KeyStroke{'H', 0}}},         {"any", "\x7f", {key_codes::KeyStroke{8, 0}}},
    {"any", "\t", {key_codes::KeyStroke{9, 0}}},          {"any", std::string_view("\0", 1), {key_codes::KeyStroke{0, 3}}},
    {"UTF-8", "\xc3\xa9", {key_codes::KeyStroke{130, 0}}}, {"UTF-8", "\xe2\x96\x91", {key_codes::KeyStroke{176, 0}}},
    {"any", "\x1b[Ax\x1bOB", {up, key_codes::KeyStroke{'x', 0}, down}},
    // clang-format on
};

// Sequences that are no key of the PC's: gone without a trace, and what follows them is intact.
const std::vector<std::string_view> swallowed = {
    "\x1b[200~",                             // bracketed paste
    "\x1b[?1;2c",                            // a device attributes reply
    "\x1b[>0;276;0c",                        // a secondary one
    "\x1b[27;5;13~",                         // xterm's modifyOtherKeys
    "\x1b[I",                                // focus in
    "\x1b[99~",                              // a numbered key nobody has
    "\x1bOz",                                // SS3 with an unknown final
    "\x1bx",                                 // Alt+x
    "\x1b[",                                 // Alt+[ (times out)
    "\x1b[1;5",                              // cut short by the timeout
    "\x1b[[",                                // the Linux console's function-key prefix, cut short
    "\x1b[123456789012345678901234567890~",  // longer than any sequence
    "\xe2\x82\xac",                          // a character the PC's font lacks
    "\xe2\x86\x90",                          // the font's glyph for Esc (27), an arrow: typed, it is no Esc
    "\xe2\x99\xaa",                          // the glyph for CR (13), a note: no Enter
    "\xe2\x98\xba",                          // the glyph for 1
    "\xe2\x8c\x82",                          // the glyph for 127
    "\x80\xbf",                              // stray UTF-8 continuation bytes
    "\x1b]11;rgb:0000/0000/0000\x1b\\",      // a background colour reply, ended by ST
    "\x1b]10;rgb:ffff/ffff/ffff\x07",        // a foreground one, ended by BEL
    "\x1bP1+r436f=323536\x1b\\",             // a capability reply (DCS)
    "\x1b_Gi=1;OK\x1b\\",                    // a graphics reply (APC)
    "\x1b]52;c;aGVsbG8=\x18",                // a string cancelled by CAN
    "\x1b]0;a title that never ends",        // cut short by the timeout
};

TEST(KeyDecoder, EachTerminalsSequencesGiveThePcKeys) {
    for (const Case& c : sequences) {
        Decoder d;
        EXPECT_EQ(describe(decode(d, c.bytes)), describe(c.keys))
            << c.terminal << ": " << testing::PrintToString(std::string(c.bytes));
    }
}

TEST(KeyDecoder, SequencesSplitOverReadsDecodeTheSame) {
    for (const Case& c : sequences) {
        Decoder d;
        // Byte by byte, each just inside the Esc timeout of the one before.
        EXPECT_EQ(describe(decode(d, c.bytes, 5'000, esc_timeout - 1)), describe(c.keys))
            << c.terminal << ": " << testing::PrintToString(std::string(c.bytes));
    }
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
    for (const std::string_view bytes : swallowed) {
        Decoder d;
        // Timed out or not, the next key arrives as itself.
        EXPECT_EQ(describe(decode(d, bytes)), "") << testing::PrintToString(std::string(bytes));
        EXPECT_EQ(describe(decode(d, "a")), describe({key_codes::KeyStroke{'a', 0}}))
            << testing::PrintToString(std::string(bytes));
        Decoder e;
        EXPECT_EQ(describe(decode(e, std::string(bytes) + "\x1b[B")), describe({down}))
            << testing::PrintToString(std::string(bytes));
    }
}

TEST(KeyDecoder, AnEscInsideAStringEndsItAndStartsTheNextSequence) {
    Decoder d;
    EXPECT_EQ(describe(decode(d, "\x1b]11;rgb:00\x1b[B")), describe({down}));
}

// Whatever came before, the decoder finds its feet again: after any run of bytes a key's sequence
// is decoded as that key, and the memory it keeps stays within its fixed records.
TEST(KeyDecoder, GarbageNeverHidesTheNextKey) {
    constexpr std::string_view sequence_bytes = "\x1b[O];~1P\x07\\";
    std::uint32_t seed = 12345;
    for (int run = 0; run < 50; ++run) {
        std::string garbage(4096, '\0');
        for (char& c : garbage) {
            seed = seed * 1664525U + 1013904223U;
            // Half the runs lean on the bytes sequences are made of.
            const std::uint8_t b = static_cast<std::uint8_t>(seed >> 24);
            c = static_cast<char>(run % 2 == 0 ? b : sequence_bytes[b % sequence_bytes.size()]);
        }
        Decoder d;
        const std::vector<key_codes::KeyStroke> keys = decode(d, garbage + "\x1b[B");
        ASSERT_FALSE(keys.empty()) << "run " << run;
        EXPECT_EQ(describe({keys.back()}), describe({down})) << "run " << run;
        EXPECT_EQ(d.length, 0) << "run " << run;
    }
}

TEST(KeyDecoder, ALoneEscWaitsForItsTimeout) {
    Decoder d;
    EXPECT_EQ(key_decoder::expiry_time(d), host::forever);
    EXPECT_EQ(key_decoder::feed(d, 0x1b, 100).count, 0);
    EXPECT_EQ(key_decoder::expiry_time(d), 100 + esc_timeout);
    EXPECT_EQ(key_decoder::expire(d, 100 + esc_timeout - 1).count, 0);
    const key_decoder::Keys out = key_decoder::expire(d, 100 + esc_timeout);
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(describe({out.keys[0]}), describe({esc}));
    EXPECT_EQ(key_decoder::expiry_time(d), host::forever);
}

TEST(KeyDecoder, EscThenALateByteIsEscThenThatKey) {
    struct Timing {
        std::string_view bytes;
        Micros gap;
        std::vector<key_codes::KeyStroke> keys;
    };
    for (const Timing& t :
         {Timing{"\x1b[A", esc_timeout, {esc, key_codes::KeyStroke{'[', 0}, key_codes::KeyStroke{'A', 0}}},
          Timing{"\x1b\x1b", esc_timeout, {esc, esc}}, Timing{"\x1b\x1b", 0, {esc, esc}},
          Timing{"\x1b\x1b\x1b[B", 0, {esc, down}}, Timing{"\x1b\r", esc_timeout, {esc, enter}}}) {
        Decoder d;
        EXPECT_EQ(describe(decode(d, t.bytes, 0, t.gap)), describe(t.keys))
            << testing::PrintToString(std::string(t.bytes)) << " " << t.gap;
    }
}

// A reader that stopped at its bound in the middle of a sequence picks it up later as one.
TEST(KeyDecoder, BytesThatWereWaitingContinueTheSequence) {
    Decoder d;
    EXPECT_EQ(key_decoder::feed(d, 0x1b, 0).count, 0);
    key_decoder::bytes_were_waiting(d, 5 * esc_timeout);
    EXPECT_EQ(describe(decode(d, "[B", 5 * esc_timeout)), describe({down}));
}

TEST(KeyDecoder, LearnedSequencesComeFirst) {
    Decoder d;
    key_decoder::learn(d, "\x1bOw", home);   // keypad 7 as Home, as some descriptions have it
    key_decoder::learn(d, "\x08", page_up);  // not an escape sequence: ignored
    EXPECT_EQ(describe(decode(d, "\x1bOw\x08\x1bOx")),
              describe({home, key_codes::KeyStroke{8, 0}, key_codes::KeyStroke{'8', 0}}));
}

}  // namespace
