#pragma once
// Turns the bytes a terminal sends for its keys into the PC keyboard's keystrokes: a character
// key as its code, a key without a character as 0 and its scan code. Pure: it is fed bytes with
// the time they arrived and hands back keys; nothing here reads a terminal or a clock.
//
// Escape sequences come in the shapes xterm (normal and application cursor mode), VT220
// (`CSI n ~`), rxvt, tmux/screen and the Linux console send; modifiers are ignored, so Ctrl+Up is
// Up. A sequence the decoder does not know is swallowed whole, never leaking its bytes as keys,
// and so are the strings a terminal may answer with (OSC, DCS, APC, PM, SOS up to BEL or ST).
// A lone Esc is told from the start of a sequence by `esc_timeout`; a gap that long also ends a
// sequence or string whose end never came. Every byte costs a fixed amount of memory: whatever
// arrives, nothing grows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/host.hpp"
#include "console/key_codes.hpp"
#include "console/screen.hpp"

namespace key_decoder {

using host::Micros;

// Terminals write a whole sequence at once, so its bytes arrive together; a gap this long after
// an Esc means the user pressed Esc itself. Long enough for a slow link, too short to notice.
inline constexpr Micros esc_timeout = 40'000;

inline constexpr std::size_t max_sequence = 16;  // bytes kept of one sequence
inline constexpr std::size_t max_learned = 24;   // sequences taken from the terminal's description

struct LearnedSequence {
    std::array<std::uint8_t, max_sequence> bytes{};
    std::uint8_t length = 0;
    key_codes::KeyStroke key{};
};

struct Decoder {
    std::array<std::uint8_t, max_sequence> pending{};  // the sequence read so far
    std::uint8_t length = 0;
    bool overlong = false;       // a sequence too long to keep: skipped up to its final byte
    bool in_string = false;      // inside a control string: skipped up to its terminator
    bool string_escape = false;  // and an Esc in it, which ends it
    Micros last_byte = 0;        // when the pending sequence's last byte arrived
    std::array<LearnedSequence, max_learned> learned{};
    std::uint8_t learned_count = 0;
};

// The keys one call hands back, in order.
struct Keys {
    std::array<key_codes::KeyStroke, 4> keys{};
    std::uint8_t count = 0;
};

// Teaches the decoder the sequence a terminal's description gives for a key; it wins over the
// built-in table. Sequences that do not start with Esc, or do not fit, are ignored.
void learn(Decoder& decoder, std::string_view sequence, key_codes::KeyStroke key);

// One byte, arrived at `now`. A gap of `esc_timeout` since the previous byte first completes
// whatever was pending, as `expire` would have.
Keys feed(Decoder& decoder, std::uint8_t byte, Micros now);

// Completes a pending sequence whose time is up at `now`: a lone Esc becomes the Esc key, a
// half-read sequence is dropped.
Keys expire(Decoder& decoder, Micros now);

// The bytes fed next had already arrived when the reader left off at `now` (it stopped reading
// a flood at its bound, say): a sequence pending across that pause is not timed out for it.
void bytes_were_waiting(Decoder& decoder, Micros now);

// When `expire` will have something to do; `host::forever` when nothing is pending.
Micros expiry_time(const Decoder& decoder);

}  // namespace key_decoder
