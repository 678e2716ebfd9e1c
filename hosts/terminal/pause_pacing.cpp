#include "hosts/terminal/pause_pacing.hpp"

#include <algorithm>

namespace pause_pacing {

Micros sleep_margin(const Lateness& lateness) {
    // Twice the mean covers most wake-ups, whose lateness is skewed towards the late side.
    return std::clamp<Micros>(2 * lateness.mean_x8 / 8, least_margin, most_margin);
}

void note_wake(Lateness& lateness, Micros asked, Micros woke) {
    const Micros late = woke > asked ? woke - asked : 0;
    if (late > longest_telling_delay) return;
    // Each wake-up moves the mean an eighth of the way: quick to follow a change of machine or
    // load, slow enough that one odd wake-up does not count much. Kept eightfold, so that the
    // steps stay whole microseconds.
    lateness.mean_x8 = lateness.mean_x8 - lateness.mean_x8 / 8 + late;
}

}  // namespace pause_pacing
