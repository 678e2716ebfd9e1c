/*
 * Times a wait for a key and reads the process's cost before and after it, keeping the difference
 * and the later reading.
 */
#include "bench/figures.hpp"

namespace bench {

void measure_idle_wait(PtyRun& run, Micros idle_span, RunFigures& figures) {
    const ProcessCost before_wait = read_cost(run.pid);
    const Micros wait_from = now();
    record_until(run, wait_from + idle_span);
    figures.idle_span = now() - wait_from;
    figures.at_end = read_cost(run.pid);
    figures.idle = figures.at_end - before_wait;
}

}  // namespace bench
