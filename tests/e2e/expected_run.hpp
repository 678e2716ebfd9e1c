#pragma once
// What the system itself shows for a script of keys: the whole program against the scripted host
// in virtual time, in a directory of its own. A real run in a terminal is compared with it step
// by step, so every picture a terminal shows is checked cell for cell against the grid.
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/scripted/scripted_host.hpp"

namespace e2e {

// One step of a script: a key with a character, a key without one (0 and its second code), or
// Ctrl+Break; the catalog may be taken away while the program waits for it.
struct Step {
    std::uint8_t code = 0;
    std::uint8_t second = 0;
    bool ctrl_break = false;
    bool typed_ahead = false;           // typed before the program started
    bool remove_catalog_first = false;  // Zud4.Dat goes while the program waits for this step
};

Step key(std::uint8_t code);
Step extended(std::uint8_t second);
Step ctrl_break();

struct Expected {
    scripted::Frame intro;                    // the picture of the intro's pause
    std::vector<scripted::Frame> waiting;     // what shows while the program waits for each step
    std::vector<scripted::Micros> step_time;  // when each step came, in virtual time
    scripted::Frame last;                     // the last picture
    std::string standard_output;
    int exit_code = -1;
};

// Steps come 3 s apart after the intro's pause, each when the program waits for it; one typed
// ahead is there from the start.
Expected expected_run(const std::vector<Step>& steps);

}  // namespace e2e
