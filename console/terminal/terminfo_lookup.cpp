/*
 * Thin wrappers over the curses terminfo calls: load sets up a description as the current
 * terminal, the getters read from it, and unload frees it.
 */
#include "console/terminal/terminfo_lookup.hpp"

#include <term.h>

namespace terminfo_lookup {

bool load(const char* name) {
    int error = 0;
    return setupterm(name, -1, &error) == 0;  // OK lives in curses.h, not term.h
}

int number(const char* capability) { return tigetnum(capability); }

bool flag(const char* capability) { return tigetflag(capability) > 0; }

const char* string(const char* capability) {
    const char* value = tigetstr(capability);
    // tigetstr returns (char*)-1 when the name is not a string capability; callers see null for
    // that too.
    return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

const char* with_parameter(const char* format, int parameter) { return tiparm(format, parameter); }

void unload() {
    if (cur_term != nullptr) del_curterm(cur_term);
}

}  // namespace terminfo_lookup
