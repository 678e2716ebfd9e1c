#pragma once
// The program: start-up, the navigation loop from main menu to section list to viewer and back,
// and shutdown. It turns a main-menu item into a catalog section by the section table
// (content/sections.hpp) and owns the navigation state (shell/navigation.hpp).
#include <cstdint>

#include "shell/navigation.hpp"

namespace shell {

inline constexpr std::uint16_t intro_pause_ms = 7000;

// Runs the whole program; it ends through the console (exit code 0, an error number, or 255).
[[noreturn]] void run_program();

// The shell's own whole-run state (the navigation state) back to that of a freshly loaded
// program; a catalog file a run left open is closed.
void reset_state();

// The navigation state as it stands, read-only: for the tests that watch a run.
const navigation::State& navigation_state();

}  // namespace shell
