#pragma once
// What the terminal's description (terminfo, through libtinfo) tells the host: how many colours,
// how to hide and show the cursor and shape it, how to clear, and the sequences its keys send. Read once at start-up
// into fixed records; nothing is kept of the library's own.
#include <array>
#include <cstdint>

#include "console/screen.hpp"
#include "base/short_string.hpp"
#include "hosts/terminal/frame_encoder.hpp"
#include "hosts/terminal/key_decoder.hpp"

namespace terminfo_caps {

struct KeySequence {
    ShortString<16> bytes;
    key_codes::KeyStroke key;
};

inline constexpr std::size_t max_keys = 20;

struct Capabilities {
    bool described = false;  // the terminal has a description; otherwise ANSI defaults stand
    frame_encoder::Terminal terminal{};
    ShortString<32> clear{"\x1b[H\x1b[2J"};
    ShortString<32> reset_attributes{"\x1b[m"};
    std::array<KeySequence, max_keys> keys{};
    std::uint8_t key_count = 0;
};

// Reads the description of terminal `name` (nullptr: $TERM). Without one, an ANSI terminal with
// eight colours is assumed, which every terminal in use understands.
Capabilities read(const char* name);

// Gives the decoder the key sequences of the description.
void teach(const Capabilities& capabilities, key_decoder::Decoder& decoder);

}  // namespace terminfo_caps
