#pragma once
// Runs the whole program against the scripted host through one shot's key script, in the current
// directory (which must hold a Zud-04.Exe whose tail is the catalog).
#include "hosts/scripted/scripted_host.hpp"
#include "tools/pictures/shots.hpp"

namespace pictures {

// The frame the shot keeps. Throws std::runtime_error when the program ends with an error or
// nothing was presented before the shot's moment.
scripted::Frame run_shot(const Shot& shot);

}  // namespace pictures
