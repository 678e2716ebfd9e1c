#pragma once
// The moments of the reader that the pictures show, each as a key script in virtual time and the
// moment of the run whose screen is kept.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pictures {

struct ScriptedKey {
    std::uint32_t at_ms = 0;
    std::uint8_t code = 0;
    bool extended = false;  // a key without a character: 0, then `code`
};

struct Shot {
    std::string_view name;  // the PNG's file name without ".png"
    std::array<ScriptedKey, 24> keys{};
    std::size_t key_count = 0;
    // The screen kept is the last one presented before this virtual time; by default the screen
    // the run ends on, or waits on once the script has no more keys.
    std::uint32_t before_ms = UINT32_MAX;
};

inline constexpr std::size_t art_piece_count = 12;
inline constexpr std::size_t shot_count = 6 + art_piece_count;

// Intro, main menu, help, a section list, an article, the twelve art pieces, closing.
const std::array<Shot, shot_count>& all_shots();

}  // namespace pictures
