#pragma once
// What one run of the reader, or of less beside it, measured.
#include <cstddef>
#include <string>
#include <vector>

#include "bench/process_cost.hpp"
#include "bench/pty_run.hpp"

namespace bench {

// The answers to one kind of key, pressed one or more times.
struct KeyAnswers {
    std::string name;
    std::vector<Answer> answers;
};

struct RunFigures {
    std::vector<std::string> troubles;  // what went differently from the script; empty when all went as planned
    Micros first_byte = 0;              // from the start to its first output byte
    Micros first_picture = 0;           // from the start to its first full picture on the screen
    std::size_t intro_bytes = 0;        // the reader: its intro, caption and bar redraws
    Micros intro_time = 0;              //   from its first to its last byte
    std::vector<Answer> menu_downs;     // the reader: Down on the main menu, one slide pair each,
    std::vector<int> menu_down_steps;   //   and the 5 ms steps between its first and last visible one
    std::vector<Answer> menu_ups;       // the reader: Up on the main menu, likewise
    std::vector<int> menu_up_steps;
    Micros stop_span = 0;           // the reader: a Down stopped this long in mid-slide,
    Micros stopped_down = 0;        //   from its key to its last byte
    std::vector<Micros> step_gaps;  // between the steps of the Downs that show every step
    std::vector<KeyAnswers> keys;   // the reader's viewer, or less, by key
    Micros idle_span = 0;           // how long it waited for a key
    ProcessCost idle;               // what that wait cost
    ProcessCost at_end;             // before it was asked to quit; the peak resident size
    int exit_code = -1;
};

// The figures of the reader at `executable` (copied into a fresh directory) and of `less -S` on a
// generated text, each in its own 80x25 pseudo-terminal. The reader's Ups follow its Downs and
// must go once round the items, so that the articles are where the Downs left them.
RunFigures measure_reader(const std::string& executable, int menu_downs, int menu_ups, Micros idle_span);
RunFigures measure_less(Micros idle_span);

// Records a program that waits for a key over `idle_span`, and keeps in `figures` what the wait
// cost it and its cost so far.
void measure_idle_wait(PtyRun& run, Micros idle_span, RunFigures& figures);

}  // namespace bench
