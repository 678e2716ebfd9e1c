#include "console/pause_deadlines.hpp"

namespace pause_deadlines {

Micros next_deadline(Run& run, Micros now, Micros length) {
    // A pause never ends before its deadline, so a call before the last one's is a clock that
    // started again (a fresh host): a run cannot carry on across it.
    const bool carries_on = run.open && now >= run.deadline && now - run.deadline <= longest_repaid_hold;
    run.deadline = (carries_on ? run.deadline : now) + length;
    run.open = true;
    return run.deadline;
}

void end_run(Run& run) { run.open = false; }

}  // namespace pause_deadlines
