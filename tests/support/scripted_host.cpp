// host.hpp for the tests: nothing here touches a terminal or the real clock.
#include "tests/support/scripted_host.hpp"

#include <algorithm>

#include "shell/shell.hpp"

namespace scripted {
namespace {

struct Event {
    Micros at;
    bool is_break;
    KeyStroke key;
};

struct State {
    std::vector<Event> events;  // in time order
    std::size_t next = 0;       // the first event not yet delivered
    Micros clock = 0;
    bool recording = true;
    std::vector<Frame> frames;
    std::size_t presents = 0;
    std::string output;
    int bells = 0;
};

// One state is shared by the scripted:: calls a test makes and the host:: calls the program makes.
State state;

// The search starts at `next` and puts the event after every event of the same time. Events
// scheduled for one instant keep the order the test gave them, and delivered events are never
// reordered.
void add(Event event) {
    auto at = std::upper_bound(state.events.begin() + static_cast<std::ptrdiff_t>(state.next), state.events.end(),
                               event.at, [](Micros t, const Event& e) { return t < e.at; });
    state.events.insert(at, event);
}

}  // namespace

void reset() { state = State{}; }

void key(Micros at, std::uint8_t code) { add(Event{at, false, KeyStroke{code, 0}}); }
void extended_key(Micros at, std::uint8_t second) { add(Event{at, false, KeyStroke{0, second}}); }
void ctrl_break(Micros at) { add(Event{at, true, KeyStroke{}}); }

void record_frames(bool on) { state.recording = on; }
const std::vector<Frame>& frames() { return state.frames; }
std::size_t present_count() { return state.presents; }
std::string_view standard_output() { return state.output; }
Micros now() { return state.clock; }
int bells() { return state.bells; }

// The run ends only through a ProgramExit thrown by exit_process, and its code is returned. A
// ScriptExhausted from wait_until passes on to the test.
int run_program() {
    shell::reset_all_state();
    try {
        shell::run_program();
    } catch (const ProgramExit& exit) {
        return exit.code;
    }
}

}  // namespace scripted

namespace host {

using scripted::state;

void start() {}

void present(const screen::ScreenImage& grid, const screen::Cursor& cursor) {
    ++state.presents;
    // A frame is stamped with the clock. Presents are counted even while recording is off.
    if (state.recording) state.frames.push_back(scripted::Frame{state.clock, grid, cursor});
}

// A key is delivered only when the next event is a key that is already due. A pending break holds
// back every later key until take_break consumes it.
Input poll_input() {
    if (state.next < state.events.size() && !state.events[state.next].is_break &&
        state.events[state.next].at <= state.clock) {
        return Input{Input::keystroke, state.events[state.next++].key};
    }
    return Input{};
}

bool take_break() {
    if (state.next < state.events.size() && state.events[state.next].is_break &&
        state.events[state.next].at <= state.clock) {
        ++state.next;
        return true;
    }
    return false;
}

void wait_until(Micros deadline, bool wake_on_input) {
    if (wake_on_input && state.next < state.events.size() && state.events[state.next].at <= deadline) {
        // The clock jumps to the due event's time, never backwards. For example, with the clock at
        // 100, an event at 250 and a deadline of 500, the clock becomes 250.
        state.clock = std::max(state.clock, state.events[state.next].at);
        return;
    }
    // Waiting forever with no event left to wake it would never return, so the script is declared
    // exhausted instead.
    if (deadline == forever) throw scripted::ScriptExhausted{};
    state.clock = std::max(state.clock, deadline);
}

Micros now() { return state.clock; }

void bell() { ++state.bells; }

void write_stdout(std::string_view text) { state.output.append(text); }

void exit_process(std::uint8_t code) { throw scripted::ProgramExit{code}; }

}  // namespace host
