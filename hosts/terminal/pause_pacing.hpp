#pragma once
// How a pause wakes on time. The kernel wakes a sleeper some tens of microseconds after the time
// it asked for (more on a virtual or busy machine): each 5 ms step of a slide would be shown that
// much too long, and the next that much too short (console/pause_deadlines.hpp makes the late time
// up). So a pause sleeps until shortly before its deadline, by as much as wake-ups have lately
// been late, and watches the clock for the rest; it still never ends before it.
// Pure: the host keeps the record and asks it.
#include <cstdint>

#include "console/host.hpp"

namespace pause_pacing {

using host::Micros;

// Bounds of the stretch spent watching the clock: never less (a timer is never early by much
// less), never more (a busier machine is not helped by spinning longer).
inline constexpr Micros least_margin = 20;
inline constexpr Micros most_margin = 400;
// A wake-up later than this was held up by other work, not by the timer, and says nothing about it.
inline constexpr Micros longest_telling_delay = 1000;

struct Lateness {
    Micros mean_x8 = 8 * 60;  // eight times a running mean of how late timed wake-ups came
};

// How long before a pause's deadline to stop sleeping.
Micros sleep_margin(const Lateness& lateness);

// A sleep that asked to end at `asked` ended at `woke`.
void note_wake(Lateness& lateness, Micros asked, Micros woke);

}  // namespace pause_pacing
