#pragma once
// The few calls into libtinfo the host needs, behind names of our own: term.h defines macros
// and types (`columns`, `struct screen`) that clash with the system's, so only terminfo_lookup.cpp
// includes it.

namespace terminfo_lookup {

// Loads the description of terminal `name` (nullptr: $TERM); false when there is none.
bool load(const char* name);
// A numeric capability; negative when absent.
int number(const char* capability);
// A string capability; nullptr when absent.
const char* string(const char* capability);
// A string capability with one parameter filled in; the text lasts until the next call. nullptr
// when the library cannot fill it in, or when the format would take a parameter for a string.
const char* with_parameter(const char* format, int parameter);
const char* with_parameters(const char* format, int first, int second);
// Frees the loaded description.
void unload();

}  // namespace terminfo_lookup
