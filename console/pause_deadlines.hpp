#pragma once
// Where each pause ends. The PC's delay loop is never preempted; here the process is, and a
// wake-up that comes late, or a present that takes a while, would lengthen its step for good. So a
// run of pauses with nothing but drawing between them (the slides' steps) is paced from the clock:
// each pause ends its own length after the previous one's deadline, not after its call, and a late
// step is made up by the next one being shorter. A run starts afresh, its first pause timed from
// its call, after a wait for a key, and after a hold that left the program more than
// `longest_repaid_hold` behind (a stopped process, a hidden page, a stalled machine): nothing then
// hurries through a run of steps to catch up. Pure: the console keeps the record and asks it.
#include "console/host.hpp"

namespace pause_deadlines {

using host::Micros;

// Lateness up to this much is made up by the steps that follow; a longer hold is not.
inline constexpr Micros longest_repaid_hold = 50'000;

struct Run {
    bool open = false;    // the last wait was a pause: the next one may carry on from it
    Micros deadline = 0;  // that pause's deadline
};

// The deadline of a pause of `length` called at `now`, which becomes the run's latest.
Micros next_deadline(Run& run, Micros now, Micros length);

// A wait for a key came between: the next pause starts a run.
void end_run(Run& run);

}  // namespace pause_deadlines
