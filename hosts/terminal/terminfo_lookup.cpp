#include "hosts/terminal/terminfo_lookup.hpp"

#include <term.h>

#include <cstring>

namespace terminfo_lookup {

bool load(const char* name) {
    int error = 0;
    return setupterm(name, -1, &error) == 0;  // OK lives in curses.h, not term.h
}

int number(const char* capability) { return tigetnum(capability); }

const char* string(const char* capability) {
    const char* value = tigetstr(capability);
    return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

namespace {

// The library takes a parameter that the format uses as a string (%s, %l) for a pointer: given
// the numbers the host passes, a crafted description would have it read wild memory. Such a
// format is refused whole. Flags and a width may stand between % and its letter ("%:-10s").
bool takes_numbers_only(const char* format) {
    for (const char* c = format; *c != '\0'; ++c) {
        if (*c != '%') continue;
        ++c;
        if (*c == '%') continue;
        while (*c != '\0' && std::strchr(":-+# .0123456789", *c) != nullptr) ++c;
        if (*c == 's' || *c == 'l') return false;
        if (*c == '\0') return true;
    }
    return true;
}

}  // namespace

const char* with_parameter(const char* format, int parameter) {
    return takes_numbers_only(format) ? tiparm(format, parameter) : nullptr;
}

const char* with_parameters(const char* format, int first, int second) {
    return takes_numbers_only(format) ? tiparm(format, first, second) : nullptr;
}

void unload() {
    if (cur_term != nullptr) del_curterm(cur_term);
}

}  // namespace terminfo_lookup
