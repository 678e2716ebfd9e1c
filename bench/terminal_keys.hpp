#pragma once
// The bytes an xterm sends for the keys the bench presses. The arrows, Home and End change with
// the cursor-key mode the program asked for; PgUp, PgDn and the rest do not.
#include <string>

namespace bench {

enum class Key { up, down, page_up, page_down, home, end, enter, esc };

// The cursor-key mode (DECCKM) the program left the terminal in.
enum class CursorKeys { normal, application };

inline std::string key_bytes(Key key, CursorKeys mode) {
    const std::string arrow = mode == CursorKeys::application ? "\x1bO" : "\x1b[";
    switch (key) {
        case Key::up: return arrow + "A";
        case Key::down: return arrow + "B";
        case Key::home: return arrow + "H";
        case Key::end: return arrow + "F";
        case Key::page_up: return "\x1b[5~";
        case Key::page_down: return "\x1b[6~";
        case Key::enter: return "\r";
        case Key::esc: return "\x1b";
    }
    return {};
}

}  // namespace bench
