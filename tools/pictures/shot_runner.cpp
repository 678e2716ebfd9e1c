/*
 * Runs one shot: it resets the scripted host, queues the shot's keys at their virtual times, runs
 * the whole program, and keeps the last frame presented before the shot's moment.
 */
#include "tools/pictures/shot_runner.hpp"

#include <stdexcept>
#include <string>

#include "tools/scripted_run/scripted_run.hpp"

namespace pictures {

scripted::Frame run_shot(const Shot& shot) {
    scripted::reset();
    for (std::size_t i = 0; i < shot.key_count; ++i) {
        const ScriptedKey& key = shot.keys[i];
        if (key.extended) {
            scripted::extended_key(scripted::ms(key.at_ms), key.code);
        } else {
            scripted::key(scripted::ms(key.at_ms), key.code);
        }
    }
    try {
        // A nonzero exit is an error. Running out of scripted keys instead falls through to
        // picking a frame.
        const int exit_code = scripted_run::run_program();
        if (exit_code != 0) {
            throw std::runtime_error(std::string(shot.name) + ": the program ended with exit code " +
                                     std::to_string(exit_code));
        }
    } catch (const scripted::ScriptExhausted&) {
        // The program waits for a key the script does not have: the screen is at rest.
    }
    const scripted::Frame* kept = nullptr;
    for (const scripted::Frame& frame : scripted::frames()) {
        // The test is strict, so a frame at exactly before_ms is passed over; later matches
        // replace earlier ones.
        if (frame.time < scripted::ms(shot.before_ms)) kept = &frame;
    }
    if (kept == nullptr) throw std::runtime_error(std::string(shot.name) + ": nothing was presented before its moment");
    return *kept;
}

}  // namespace pictures
