/*
 * Describes the host and how busy it is: one identity line from /proc/cpuinfo, uname and the
 * clock, CPU ticks and load average from /proc, and a busy-loop probe of gaps in its own run.
 * conditions_line combines a read_load taken before and after the measured span with one probe's
 * stalls.
 */
#include "bench/machine.hpp"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace bench {
namespace {

std::string cpu_model() {
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);) {
        // The first model name line; +2 skips the colon and its blank.
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    }
    return "unknown CPU";
}

}  // namespace

std::string machine_line() {
    utsname system{};
    ::uname(&system);
    const std::time_t t = std::time(nullptr);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&t));
    return cpu_model() + ", " + std::to_string(::sysconf(_SC_NPROCESSORS_ONLN)) + " cores, " + system.sysname + " " +
           system.release + ", " + date;
}

MachineLoad read_load() {
    MachineLoad load;
    // The first field is the one-minute average.
    std::ifstream("/proc/loadavg") >> load.load_average;
    std::ifstream stat("/proc/stat");
    std::string line;
    std::getline(stat, line);  // "cpu  user nice system idle iowait irq softirq steal ..."
    // With the cpu label dropped, fields count from 0 for user and 7 is steal; total sums those
    // eight only.
    std::istringstream fields(line.substr(3));
    std::int64_t value = 0;
    for (int n = 0; fields >> value; ++n) {
        load.total += value;
        if (n == 7) load.steal = value;
        if (n == 7) break;
    }
    return load;
}

Stalls probe_stalls(Micros span) {
    Stalls stalls;
    const Micros from = now();
    Micros last = from;
    Micros lost = 0;
    for (Micros t = from; t - from < span; t = now()) {
        const Micros gap = t - last;
        // Any gap over 100 µs between two clock reads counts as time the process was not running.
        if (gap > 100) lost += gap;  // a read of the clock takes well under a microsecond
        if (gap > stalls.longest) stalls.longest = gap;
        last = t;
    }
    stalls.lost_share = static_cast<double>(lost) / static_cast<double>(span);
    return stalls;
}

std::string conditions_line(const MachineLoad& before, const MachineLoad& after, const Stalls& stalls) {
    const std::int64_t ticks = after.total - before.total;
    const double steal =
        ticks > 0 ? 100.0 * static_cast<double>(after.steal - before.steal) / static_cast<double>(ticks) : 0;
    char text[256];
    std::snprintf(text, sizeof text,
                  "load average %.2f before, %.2f after; CPU steal %.1f %%; a process that never sleeps lost "
                  "%.1f %% of three seconds here, in gaps up to %.1f ms",
                  before.load_average, after.load_average, steal, 100.0 * stalls.lost_share,
                  static_cast<double>(stalls.longest) / 1000.0);
    return text;
}

}  // namespace bench
