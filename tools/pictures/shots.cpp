#include "tools/pictures/shots.hpp"

#include "console/key_codes.hpp"
#include "content/sections.hpp"
#include "shell/shell.hpp"

namespace pictures {
namespace {

using key_codes::down;
using key_codes::enter;
using key_codes::esc;
using key_codes::f1;

// The first key comes well after the intro's seven-second pause and the label's first slide
// (about 8 s). Keys then follow 3 s apart: the main menu empties the keyboard after each key it
// takes and then slides for about 2 s, and the list and the viewer empty it before every read, so
// each key must arrive after the screen it is meant for has been drawn.
constexpr std::uint32_t first_key_ms = 9000;
constexpr std::uint32_t key_spacing_ms = 3000;

// The main menu's item that opens a section.
constexpr int menu_item_of(std::string_view section_key) {
    for (std::size_t i = 0; i < content::sections.size(); ++i) {
        if (content::sections[i].key == section_key) return static_cast<int>(i) + 1;
    }
    return 0;
}
constexpr int articles_item = menu_item_of("arti");
constexpr int art_item = menu_item_of("asc11");
static_assert(articles_item != 0 && art_item != 0);

struct Typist {
    Shot shot;

    Typist& type(ScriptedKey key) {
        key.at_ms = first_key_ms + key_spacing_ms * static_cast<std::uint32_t>(shot.key_count);
        shot.keys.at(shot.key_count++) = key;
        return *this;
    }
    // A key with a character.
    Typist& press(std::uint8_t code) { return type(ScriptedKey{0, code, false}); }
    // A key without one: 0, then `second`.
    Typist& press_extended(std::uint8_t second) { return type(ScriptedKey{0, second, true}); }
    Typist& down_times(int times) {
        for (int i = 0; i < times; ++i) press_extended(down);
        return *this;
    }
    Typist& open_menu_item(int item) { return down_times(item - 1).press(enter); }
    // From a section list on entry 1: select entry `entry` and open it.
    Typist& open_entry(int entry) { return down_times(entry - 1).press(enter); }
};

Typist shot_named(std::string_view name) { return Typist{Shot{name}}; }

std::array<Shot, shot_count> make_shots() {
    constexpr std::array<std::string_view, art_piece_count> art_names = {"art_01", "art_02", "art_03", "art_04",
                                                                         "art_05", "art_06", "art_07", "art_08",
                                                                         "art_09", "art_10", "art_11", "art_12"};

    std::array<Shot, shot_count> shots;
    std::size_t n = 0;
    Shot intro = shot_named("intro").shot;
    intro.before_ms = shell::intro_pause_ms;  // the pause begins on the screen with the finished bar
    shots[n++] = intro;
    shots[n++] = shot_named("main_menu").shot;
    shots[n++] = shot_named("help").press_extended(f1).shot;
    shots[n++] = shot_named("section_list").open_menu_item(articles_item).down_times(2).shot;
    shots[n++] = shot_named("article").open_menu_item(articles_item).open_entry(3).shot;
    for (std::size_t piece = 1; piece <= art_piece_count; ++piece) {
        shots[n++] = shot_named(art_names[piece - 1]).open_menu_item(art_item).open_entry(static_cast<int>(piece)).shot;
    }
    shots[n++] = shot_named("closing").press(esc).shot;
    return shots;
}

}  // namespace

const std::array<Shot, shot_count>& all_shots() {
    static const std::array<Shot, shot_count> shots = make_shots();
    return shots;
}

}  // namespace pictures
