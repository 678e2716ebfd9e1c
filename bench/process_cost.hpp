#pragma once
// What a running process has cost so far, as the kernel counts it in /proc.
#include <sys/types.h>

#include <cstdint>

namespace bench {

struct ProcessCost {
    std::int64_t cpu_ticks = 0;  // user + system time, in clock ticks (/proc/PID/stat)
    std::int64_t run_ns = 0;     // time on a CPU, in nanoseconds (/proc/PID/schedstat)
    std::int64_t voluntary = 0;  // context switches: each sleep that ended is one wake-up
    std::int64_t involuntary = 0;
    std::int64_t peak_resident_kb = 0;  // VmHWM
    std::int64_t resident_kb = 0;       // VmRSS
};

// Zeros when the process is gone.
ProcessCost read_cost(pid_t pid);

// How far `after` is on from `before` (the peaks are `after`'s).
ProcessCost operator-(const ProcessCost& after, const ProcessCost& before);

double ticks_to_ms(std::int64_t ticks);

}  // namespace bench
