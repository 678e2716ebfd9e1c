#pragma once
// The program: start-up, the navigation loop from main menu to section list to viewer and back,
// and shutdown. It owns the table that turns a main-menu item into a catalog section.
#include <array>
#include <cstdint>
#include <string_view>

namespace shell {

struct SectionRow {
    std::string_view label;  // as the main menu shows it
    std::string_view key;    // the catalog's section key line
    std::uint8_t entry_count;
};

// Items 1-6; item 7 ("  x1t  ") leaves the program.
inline constexpr std::array<SectionRow, 6> section_table = {{
    {" intr0 ", "intro", 2},
    {"art1cls", "arti", 10},
    {"1ntrvws", "inter", 3},
    {"rev1ews", "packs", 1},
    {"artw0rk", "asc11", 12},
    {"  bbs  ", "bb5", 7},
}};

inline constexpr std::uint16_t intro_pause_ms = 7000;

// Runs the whole program; it ends through the console (exit code 0, an error number, or 255).
[[noreturn]] void run_program();

// Every module's whole-run state back to that of a freshly loaded program.
void reset_all_state();

}  // namespace shell
