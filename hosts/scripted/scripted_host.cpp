// host.hpp for the tests: nothing here touches a terminal or the real clock.
#include "hosts/scripted/scripted_host.hpp"

#include <algorithm>
#include <utility>

namespace scripted {
namespace {

struct Event {
    Micros at;
    bool is_break;
    key_codes::KeyStroke key;
    std::function<void()> action;  // set for an action, which is neither key nor break
};

struct LateWake {
    Micros from;
    Micros by;
};

struct State {
    std::vector<Event> events;         // in time order
    std::vector<LateWake> late_wakes;  // those not yet come
    std::size_t next = 0;              // the first event not yet delivered
    Micros clock = 0;
    bool recording = true;
    std::vector<Frame> frames;
    std::size_t presents = 0;
    std::string output;
    int bells = 0;
    std::function<void(Moment)> observer;
};

State state;

// Inserts after every pending event with the same time, so events set for one moment keep the
// order they were added in. The search starts at `next`, so nothing is ever placed before an event
// already delivered.
void add(Event event) {
    auto at = std::upper_bound(state.events.begin() + static_cast<std::ptrdiff_t>(state.next), state.events.end(),
                               event.at, [](Micros t, const Event& e) { return t < e.at; });
    state.events.insert(at, std::move(event));
}

// Carries out the actions that are due and come before the next key or break.
void run_due_actions() {
    // Stops at the first key or break, even a future one, so an action scheduled after a key waits
    // until that key has been taken.
    while (state.next < state.events.size() && state.events[state.next].action &&
           state.events[state.next].at <= state.clock) {
        // Copied out before the call, because the action may schedule further events, and the
        // insert can move the vector's elements.
        const std::function<void()> what = state.events[state.next++].action;
        what();
    }
}

}  // namespace

void reset() { state = State{}; }

void key(Micros at, std::uint8_t code) { add(Event{at, false, key_codes::KeyStroke{code, 0}, {}}); }
void extended_key(Micros at, std::uint8_t second) { add(Event{at, false, key_codes::KeyStroke{0, second}, {}}); }
void ctrl_break(Micros at) { add(Event{at, true, key_codes::KeyStroke{}, {}}); }
void action(Micros at, std::function<void()> what) { add(Event{at, false, key_codes::KeyStroke{}, std::move(what)}); }

void late_wake(Micros from, Micros by) { state.late_wakes.push_back(LateWake{from, by}); }

void observe(std::function<void(Moment)> observer) { state.observer = std::move(observer); }

void count_frames_only() { state.recording = false; }
const std::vector<Frame>& frames() { return state.frames; }
std::size_t present_count() { return state.presents; }
std::string_view standard_output() { return state.output; }
Micros now() { return state.clock; }
int bells() { return state.bells; }

}  // namespace scripted

namespace host {

using scripted::state;
using scripted::run_due_actions;

void start() {}

void present(const screen::ScreenImage& grid, const screen::Cursor& cursor) {
    ++state.presents;
    if (state.recording) state.frames.push_back(scripted::Frame{state.clock, grid, cursor});
    if (state.observer) state.observer(scripted::Moment::present);
}

// A pending break at the head blocks every later key until take_break consumes it.
Input poll_input() {
    if (state.observer) state.observer(scripted::Moment::key_poll);
    run_due_actions();
    if (state.next < state.events.size() && !state.events[state.next].is_break &&
        state.events[state.next].at <= state.clock) {
        return Input{Input::keystroke, state.events[state.next++].key};
    }
    return Input{};
}

bool take_break() {
    run_due_actions();
    if (state.next < state.events.size() && state.events[state.next].is_break &&
        state.events[state.next].at <= state.clock) {
        ++state.next;
        return true;
    }
    return false;
}

// Waiting for input ends at the next pending event of any kind, action included, if it falls at or
// before the deadline. The clock jumps to that event's time but never goes backwards.
void wait_until(Micros deadline, Wake wake) {
    const bool wake_on_input = wake == Wake::on_input;
    if (wake_on_input && deadline == forever && state.observer) state.observer(scripted::Moment::key_wait);
    if (wake_on_input && state.next < state.events.size() && state.events[state.next].at <= deadline) {
        state.clock = std::max(state.clock, state.events[state.next].at);
        return;
    }
    // With no such event, a wait forever can never end, so the script is exhausted.
    if (deadline == forever) throw scripted::ScriptExhausted{};
    Micros late = 0;
    // Takes the first registered late wake whose `from` is at or before this deadline, and uses it
    // once. For example, late_wake(100, 50) followed by wait_until(200) leaves the clock at 250.
    const auto due = std::find_if(state.late_wakes.begin(), state.late_wakes.end(),
                                  [&](const scripted::LateWake& w) { return w.from <= deadline; });
    if (due != state.late_wakes.end()) {
        late = due->by;
        state.late_wakes.erase(due);
    }
    state.clock = std::max(state.clock, deadline + late);
}

Micros now() { return state.clock; }

void bell() { ++state.bells; }

void write_stdout(std::string_view text) { state.output.append(text); }

// Throwing instead of exiting unwinds the program's stack back to the test, which reads the code
// from ProgramExit.
void exit_process(std::uint8_t code) { throw scripted::ProgramExit{code}; }

}  // namespace host
