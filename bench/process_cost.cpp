/*
 * Reads one process's CPU and memory figures from its /proc files and subtracts two readings.
 * read_cost takes ticks from stat, nanoseconds on a CPU from schedstat, and context switches and
 * resident sizes from status.
 */
#include "bench/process_cost.hpp"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace bench {
namespace {

std::string proc_file(pid_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The number after "name:" in /proc/PID/status.
std::int64_t status_field(const std::string& status, const std::string& name) {
    const std::size_t at = status.find("\n" + name + ":");
    if (at == std::string::npos) return 0;
    // Skips the newline and colon; stoll passes the blanks and stops before the unit.
    return std::stoll(status.substr(at + name.size() + 2));
}

}  // namespace

ProcessCost read_cost(pid_t pid) {
    ProcessCost cost;
    // The command name may hold blanks: the fields are counted from after its closing parenthesis.
    const std::string stat = proc_file(pid, "stat");
    const std::size_t close = stat.rfind(')');
    // If stat could not be read, as when the process is gone, the cost stays zero.
    if (close == std::string::npos) return cost;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    std::int64_t utime = 0;
    std::int64_t stime = 0;
    for (int n = 3; fields >> field; ++n) {  // field 3 is the state
        // Fields 14 and 15 are user and system time in clock ticks.
        if (n == 14) utime = std::stoll(field);
        if (n == 15) {
            stime = std::stoll(field);
            break;
        }
    }
    cost.cpu_ticks = utime + stime;
    std::istringstream(proc_file(pid, "schedstat")) >> cost.run_ns;
    const std::string status = proc_file(pid, "status");
    cost.voluntary = status_field(status, "voluntary_ctxt_switches");
    cost.involuntary = status_field(status, "nonvoluntary_ctxt_switches");
    cost.peak_resident_kb = status_field(status, "VmHWM");
    cost.resident_kb = status_field(status, "VmRSS");
    return cost;
}

ProcessCost operator-(const ProcessCost& after, const ProcessCost& before) {
    // Memory sizes stay as the later reading's, since peak and current sizes are not counters.
    ProcessCost d = after;
    d.cpu_ticks -= before.cpu_ticks;
    d.run_ns -= before.run_ns;
    d.voluntary -= before.voluntary;
    d.involuntary -= before.involuntary;
    return d;
}

double ticks_to_ms(std::int64_t ticks) {
    // Clock ticks per second come from sysconf: at 100 per second one tick is 10 ms.
    return 1000.0 * static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace bench
