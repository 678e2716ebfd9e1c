#pragma once
// The machine the figures come from, and how busy it was: pacing figures mean little without the
// load and the time the machine took away from a running process.
#include <cstdint>
#include <string>

#include "bench/pty_run.hpp"

namespace bench {

// CPU model, cores, kernel and the date, as one line.
std::string machine_line();

// The whole machine's CPU time so far, from /proc/stat, and its load average.
struct MachineLoad {
    double load_average = 0;  // over the last minute
    std::int64_t steal = 0;   // ticks a virtual machine's host did not run it
    std::int64_t total = 0;   // ticks of every kind
};
MachineLoad read_load();

// What a process that never sleeps lost in `span`: time with no turn on a CPU, and the longest
// such gap. On a quiet machine both are near zero.
struct Stalls {
    double lost_share = 0;
    Micros longest = 0;
};
Stalls probe_stalls(Micros span);

// One line on how busy the machine was between `before` and `after`, with a three-second probe's stalls.
std::string conditions_line(const MachineLoad& before, const MachineLoad& after, const Stalls& stalls);

}  // namespace bench
