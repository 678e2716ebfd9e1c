// The real Zud-04.Exe in a pseudo-terminal, read through a terminal emulator, under the terminal
// types users run it in: libvterm under six types, and the emulators people run it in that claim
// a type they only mostly are (tmux, GNU screen, xterm.js). Each step of a run must show exactly
// the grid the system itself shows for the same keys (the scripted run of the same script); keys
// come as each terminal sends them; a resize at any moment brings the picture back whole; and
// every way out leaves the terminal as the user had it: modes, cursor key and keypad modes, a
// visible cursor of its own shape. Each case is a test of its own, so CTest runs them side by side.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/expected_run.hpp"
#include "tests/e2e/pty_session.hpp"

namespace {

using namespace std::chrono_literals;
using e2e::EmulatorKind;
using e2e::Expected;
using e2e::Launch;
using e2e::Picture;
using e2e::milliseconds;
using e2e::PtySession;
using e2e::Step;
using vterm::Palette;
namespace keys = key_codes;
using Clock = std::chrono::steady_clock;

// What a terminal's keys send. The reader leaves the cursor keys and the keypad in the mode it
// finds them and takes both modes' forms: some terminals here are typed into in application mode,
// as a terminal another program left so.
struct KeySequences {
    const char* up;
    const char* down;
    const char* home;
    const char* end;
    const char* page_up;
    const char* page_down;
    const char* f1;
};

struct Terminal {
    const char* term;
    Palette palette;  // sixteen colours, or eight with bright ones in bold
    KeySequences keys;
    EmulatorKind emulator = EmulatorKind::libvterm;
};

// Each terminal's keys on a line of their own.
// clang-format off
const Terminal xterm_256color{"xterm-256color", Palette::sixteen,
                              {"\x1bOA", "\x1bOB", "\x1bOH", "\x1bOF", "\x1b[5~", "\x1b[6~", "\x1bOP"}};
// A terminal that keeps its cursor keys in normal mode, with Ctrl or Shift held on some keys.
const Terminal xterm{"xterm", Palette::eight,
                     {"\x1b[1;5A", "\x1b[B", "\x1b[H", "\x1b[1;2F", "\x1b[5;5~", "\x1b[6~", "\x1b[1;2P"}};
const Terminal gnu_screen{"screen", Palette::eight,
                          {"\x1bOA", "\x1bOB", "\x1b[1~", "\x1b[4~", "\x1b[5~", "\x1b[6~", "\x1bOP"}};
const Terminal tmux{"tmux-256color", Palette::sixteen,
                    {"\x1bOA", "\x1b[1;5B", "\x1b[1~", "\x1b[4~", "\x1b[5~", "\x1b[6;5~", "\x1bOP"}};
const Terminal linux_console{"linux", Palette::eight,
                             {"\x1b[A", "\x1b[B", "\x1b[1~", "\x1b[4~", "\x1b[5~", "\x1b[6~", "\x1b[[A"}};
const Terminal rxvt{"rxvt-unicode-256color", Palette::sixteen,
                    {"\x1b[A", "\x1b[B", "\x1b[7~", "\x1b[8~", "\x1b[5~", "\x1b[6~", "\x1b[11~"}};
// clang-format on

// What tmux itself sends for each key, whatever TERM says inside it, in application mode (the
// reader takes both modes' forms); GNU screen and xterm.js are typed into as xterm.
constexpr KeySequences tmux_keys = {"\x1bOA", "\x1bOB", "\x1b[1~", "\x1b[4~", "\x1b[5~", "\x1b[6~", "\x1bOP"};

const Terminal in_tmux[] = {{"tmux-256color", Palette::sixteen, tmux_keys, EmulatorKind::tmux},
                            {"screen-256color", Palette::sixteen, tmux_keys, EmulatorKind::tmux},
                            {"xterm-256color", Palette::sixteen, tmux_keys, EmulatorKind::tmux},
                            {"xterm", Palette::eight, tmux_keys, EmulatorKind::tmux}};
const Terminal in_screen[] = {{"screen", Palette::eight, xterm_256color.keys, EmulatorKind::screen},
                              {"xterm-256color", Palette::sixteen, xterm_256color.keys, EmulatorKind::screen}};
const Terminal in_xterm_js{"xterm-256color", Palette::sixteen, xterm_256color.keys, EmulatorKind::xterm_js};

std::string describe(const Step& step) {
    if (step.ctrl_break) return "Ctrl+Break";
    switch (step.code != 0 ? 0 : step.second) {
        case keys::up: return "Up";
        case keys::down: return "Down";
        case keys::home: return "Home";
        case keys::end: return "End";
        case keys::page_up: return "PgUp";
        case keys::page_down: return "PgDn";
        case keys::f1: return "F1";
        default: break;
    }
    if (step.code == keys::enter) return "Enter";
    if (step.code == keys::esc) return "Esc";
    return "key " + std::to_string(step.code);
}

std::string bytes_for(const Terminal& t, const Step& step) {
    if (step.ctrl_break) return "\x03";
    if (step.code != 0) return std::string(1, static_cast<char>(step.code));
    switch (step.second) {
        case keys::up: return t.keys.up;
        case keys::down: return t.keys.down;
        case keys::home: return t.keys.home;
        case keys::end: return t.keys.end;
        case keys::page_up: return t.keys.page_up;
        case keys::page_down: return t.keys.page_down;
        case keys::f1: return t.keys.f1;
        default: return {};
    }
}

// Empty when the terminal shows `frame`: every cell of the grid, and the cursor hidden or visible
// at its place.
std::string difference(const Picture& screen, const scripted::Frame& frame, Palette palette) {
    const std::string cells = screen.first_mismatch(frame.grid, palette);
    if (!cells.empty()) return cells;
    const bool visible = frame.cursor.shape != screen::CursorShape::hidden && frame.cursor.row <= screen::rows;
    if (screen.cursor_visible != visible) return visible ? "the cursor is hidden" : "the cursor shows";
    if (visible && (screen.cursor_column != frame.cursor.column || screen.cursor_row != frame.cursor.row)) {
        return "the cursor is at column " + std::to_string(screen.cursor_column) + " row " +
               std::to_string(screen.cursor_row);
    }
    return {};
}

// One run of the reader in a terminal, with what the system shows for the same script.
class Run {
public:
    Run(const Terminal& t, std::vector<Step> script, Launch launch = {})
        : terminal(t), steps(std::move(script)), expected(e2e::expected_run(steps)), session(with_term(launch, t)) {
        // Each step must change the picture, or the run could not tell it was taken.
        for (std::size_t i = 1; i < expected.waiting.size(); ++i) {
            if (expected.waiting[i].grid == expected.waiting[i - 1].grid && !steps[i].typed_ahead) {
                throw std::logic_error("step " + std::to_string(i) + " shows what step " + std::to_string(i - 1) +
                                       " did");
            }
        }
    }

    // Waits until the program waits for step `i`, showing what the system shows then.
    ::testing::AssertionResult reaches(std::size_t i, milliseconds timeout = 20s) {
        return shows(expected.waiting.at(i), timeout, true);
    }

    // Waits until the terminal shows `frame` (and, in GNU screen, its hardcopy has the frame's text).
    // On failure it tells the emulator, TERM and the first differing cell of the picture that came
    // closest, which is the one to look at when the program moved on meanwhile.
    ::testing::AssertionResult shows(const scripted::Frame& frame, milliseconds timeout, bool then_waiting) {
        int closest_count = screen::columns * screen::rows + 1;
        std::string closest;
        const auto there = [&] {
            const Picture now = seen();
            const std::string why = difference(now, frame, terminal.palette);
            const int count = now.mismatched_cells(frame.grid, terminal.palette);
            if (!why.empty() && count < closest_count) {
                closest_count = count;
                closest = why + " (" + std::to_string(count) + " cells differ)\n" + now.text();
            }
            return why.empty() && session.hardcopy_mismatch(frame.grid).empty() &&
                   (!then_waiting || session.waiting_for_key());
        };
        if (wait_timed(there, timeout)) return ::testing::AssertionSuccess();
        const Picture now = seen();
        std::string why = difference(now, frame, terminal.palette);
        if (why.empty()) why = session.hardcopy_mismatch(frame.grid);
        if (why.empty()) why = "the picture is there";
        return ::testing::AssertionFailure()
               << where() << ": " << why << (session.waiting_for_key() ? "" : " (not waiting for a key)") << "\n"
               << now.text() << "closest: " << closest;
    }

    // Waits until the terminal no longer shows `frame`.
    bool leaves(const scripted::Frame& frame, milliseconds timeout) {
        return wait_timed([&] { return !seen().first_mismatch(frame.grid, terminal.palette).empty(); }, timeout);
    }

    // When the last awaited picture came, as far as looking at the emulator from time to time can
    // tell: after the last look that did not find it, and by the look that did. Timing checks take
    // the bound that favours the program, so that a test slowed down by a busy machine is not
    // mistaken for a program that is slow or fast.
    struct Moment {
        Clock::time_point after;
        Clock::time_point by;
    };
    Moment moment{};

    // What the emulator shows. GNU screen draws a bold colour of the eight as the bright one of the
    // sixteen on a display that has them: the same to the eye, and counted as what it stands for.
    Picture seen() {
        Picture p = session.picture();
        if (terminal.emulator == EmulatorKind::screen && terminal.palette == Palette::eight) {
            for (vterm::Look& cell : p.cells) {
                if (cell.foreground >= 8 && !cell.bold) {
                    cell.foreground -= 8;
                    cell.bold = true;
                }
            }
        }
        return p;
    }

    // The emulator and TERM, for messages.
    std::string where() const { return std::string(e2e::name_of(terminal.emulator)) + " with TERM=" + terminal.term; }

    void press(std::size_t i) {
        if (steps.at(i).remove_catalog_first) std::filesystem::remove(session.directory() / "Zud4.Dat");
        session.send(bytes_for(terminal, steps[i]));
    }

    // Steps from..to-1, each once the program waits for it.
    ::testing::AssertionResult play(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            ::testing::AssertionResult there = reaches(i);
            if (!there) {
                return there << "before step " << i << " (" << describe(steps[i]) << "), after "
                             << (i == 0 ? std::string("the intro") : describe(steps[i - 1]));
            }
            press(i);
        }
        return ::testing::AssertionSuccess();
    }

    const Terminal& terminal;
    std::vector<Step> steps;
    Expected expected;
    PtySession session;

private:
    bool wait_timed(const std::function<bool()>& there, milliseconds timeout) {
        const bool found = session.wait_for(
            [&] {
                const auto look_began = Clock::now();
                if (there()) {
                    moment = Moment{last_miss, Clock::now()};
                    last_miss = moment.by;
                    return true;
                }
                last_miss = look_began;
                return false;
            },
            timeout);
        return found;
    }

    // The last look at which the awaited picture was not there; no picture comes before the start.
    Clock::time_point last_miss = Clock::now();

    static Launch with_term(Launch launch, const Terminal& t) {
        launch.term = t.term;
        launch.emulator = t.emulator;
        return launch;
    }
};

// The terminal as the user had it before the reader started: modes, normal cursor keys and
// keypad, a visible cursor of the terminal's own shape.
void expect_given_back(Run& run) {
    PtySession& session = run.session;
    const Picture seen = run.seen();
    EXPECT_TRUE(e2e::same_modes(session.modes_now(), session.modes_before())) << run.where();
    EXPECT_TRUE(seen.cursor_visible) << run.where();
    // Cursor key and keypad modes, and the cursor's shape where the emulator tells it.
    EXPECT_EQ(seen.input_modes, session.input_modes_at_start()) << run.where();
}

// The picture the run ended with, and the cursor at the system's place.
void expect_last_picture(Run& run) {
    const scripted::Frame& last = run.expected.last;
    const Picture seen = run.seen();
    EXPECT_EQ(seen.first_mismatch(last.grid, run.terminal.palette), "") << run.where() << "\n" << seen.text();
    EXPECT_EQ(run.session.hardcopy_mismatch(last.grid), "") << run.where();
    EXPECT_EQ(seen.cursor_column, last.cursor.column) << run.where();
    EXPECT_EQ(seen.cursor_row, last.cursor.row) << run.where();
}

// ---- the cases ----------------------------------------------------------------------------------

// Every key the reader acts on, through menu, help, list and viewer and out again.
const std::vector<Step> walk_script = {
    e2e::extended(keys::down),    e2e::extended(keys::up),        e2e::extended(keys::f1),   e2e::key(' '),
    e2e::extended(keys::down),    e2e::key(keys::enter),          e2e::extended(keys::down), e2e::key(keys::enter),
    e2e::extended(keys::down),    e2e::extended(keys::page_down), e2e::extended(keys::up),   e2e::extended(keys::end),
    e2e::extended(keys::page_up), e2e::extended(keys::home),      e2e::key(keys::esc),       e2e::key(keys::esc),
    e2e::key(keys::esc)};

void walk_through_the_magazine(const Terminal& t) {
    Run run(t, walk_script);
    ASSERT_TRUE(run.shows(run.expected.intro, 10s, false));
    const Run::Moment intro = run.moment;
    ASSERT_TRUE(run.reaches(0));
    EXPECT_GE(run.moment.by - intro.after, 6900ms) << "the intro pause was cut short";
    EXPECT_FALSE(e2e::same_modes(run.session.modes_now(), run.session.modes_before())) << "the reader runs in raw mode";
    ASSERT_TRUE(run.play(0, run.steps.size()));
    EXPECT_EQ(run.session.wait_exit(10s), 0);
    expect_last_picture(run);
    EXPECT_FALSE(std::filesystem::exists(run.session.directory() / "Zud4.Dat"));
    expect_given_back(run);
}

// The catalog gone while the main menu waits: Enter ends the run with a runtime error.
std::vector<Step> failing_script() {
    Step enter = e2e::key(keys::enter);
    enter.remove_catalog_first = true;
    return {enter};
}

// The message stands on the terminal at the system's cursor and wraps after column 80, as DOS
// printed it, in the terminal's own colours; the prompt would follow on the next row.
void runtime_error_on_the_terminal(const Terminal& t) {
    Run run(t, failing_script());
    ASSERT_TRUE(run.play(0, 1));
    EXPECT_EQ(run.session.wait_exit(10s), run.expected.exit_code);
    ASSERT_NE(run.expected.exit_code, 0);
    const scripted::Frame& last = run.expected.last;
    std::string message = run.expected.standard_output;
    ASSERT_TRUE(message.ends_with("\r\n"));
    message.resize(message.size() - 2);

    std::vector<char> written(screen::columns * screen::rows, 0);
    int column = last.cursor.column;
    int row = last.cursor.row;
    for (const char c : message) {
        ASSERT_LE(row, screen::rows) << "the message would scroll the picture";
        written[static_cast<std::size_t>((row - 1) * screen::columns + column - 1)] = c;
        if (++column > screen::columns) {
            column = 1;
            ++row;
        }
    }
    const int next_row = column == 1 ? row : row + 1;
    ASSERT_LE(next_row, screen::rows) << "the line end would scroll the picture";

    const Picture screen = run.seen();
    for (int r = 1; r <= screen::rows; ++r) {
        for (int c = 1; c <= screen::columns; ++c) {
            const char letter = written[static_cast<std::size_t>((r - 1) * screen::columns + c - 1)];
            const std::size_t at = screen::cell_offset(c, r);
            if (letter != 0) {
                EXPECT_EQ(screen.at(c, r).glyph, static_cast<char32_t>(letter))
                    << run.where() << " column " << c << " row " << r;
            } else {
                EXPECT_EQ(vterm::mismatch(screen.at(c, r), last.grid[at], last.grid[at + 1], t.palette), "")
                    << run.where() << " column " << c << " row " << r;
            }
        }
    }
    EXPECT_EQ(screen.cursor_column, 1) << run.where();
    EXPECT_EQ(screen.cursor_row, next_row) << run.where();
    expect_given_back(run);
}

// Standard output elsewhere: the message goes there alone, the terminal keeps the picture. When
// nobody reads that pipe any more, the message is lost and SIGPIPE does not end the program.
void runtime_error_into(const Terminal& t, e2e::StandardOutput output) {
    Launch launch;
    launch.standard_output = output;
    Run run(t, failing_script(), launch);
    ASSERT_TRUE(run.play(0, 1));
    EXPECT_EQ(run.session.wait_exit(10s), run.expected.exit_code);
    if (output == e2e::StandardOutput::pipe) {
        EXPECT_EQ(run.session.standard_output(), run.expected.standard_output);
    }
    expect_last_picture(run);
    expect_given_back(run);
}

// The regression that tmux showed: the main menu's long runs of one glyph and the intro's logo,
// cell-exact in an emulator that repeats nothing beyond ASCII.
void intro_and_main_menu(const Terminal& t) {
    Run run(t, {e2e::key(keys::esc)});
    ASSERT_TRUE(run.shows(run.expected.intro, 10s, false));
    ASSERT_TRUE(run.play(0, 1));
    EXPECT_EQ(run.session.wait_exit(10s), 0);
    expect_last_picture(run);
    expect_given_back(run);
}

// Into the viewer, a page down, then Ctrl+C: "^C" at the cursor, exit code 255, the catalog left.
const std::vector<Step> break_script = {e2e::extended(keys::down), e2e::key(keys::enter), e2e::key(keys::enter),
                                        e2e::extended(keys::page_down), e2e::ctrl_break()};

void ctrl_c_in_the_viewer(const Terminal& t) {
    Run run(t, break_script);
    ASSERT_TRUE(run.play(0, run.steps.size()));
    EXPECT_EQ(run.session.wait_exit(10s), 255);
    expect_last_picture(run);
    EXPECT_TRUE(std::filesystem::exists(run.session.directory() / "Zud4.Dat"));
    expect_given_back(run);
}

void sigint_from_outside(const Terminal& t) {
    Run run(t, break_script);
    ASSERT_TRUE(run.play(0, run.steps.size() - 1));
    ASSERT_TRUE(run.reaches(run.steps.size() - 1));
    run.session.signal(SIGINT);
    EXPECT_EQ(run.session.wait_exit(10s), 255);
    expect_last_picture(run);
    expect_given_back(run);
}

// Killed beyond catching (SIGKILL) in the viewer after it scrolled: nothing gives the terminal
// back, yet no scroll region is left to confine the shell, and the cursor key and keypad modes are
// as the user had them. (The hidden cursor stays hidden: the picture wants it so.)
void sigkill_in_the_viewer(const Terminal& t) {
    const std::vector<Step> script = {e2e::extended(keys::down), e2e::key(keys::enter),     e2e::key(keys::enter),
                                      e2e::extended(keys::down), e2e::extended(keys::down), e2e::extended(keys::up),
                                      e2e::key(keys::esc),       e2e::key(keys::esc),       e2e::key(keys::esc)};
    constexpr std::size_t killed_at = 6;  // after Down, Down, Up in the viewer
    Run run(t, script);
    ASSERT_TRUE(run.play(0, killed_at));
    ASSERT_TRUE(run.reaches(killed_at));
    const std::string whole_screen = "0 " + std::to_string(screen::rows - 1);
    EXPECT_EQ(run.session.tmux_format("#{scroll_region_upper} #{scroll_region_lower}"), whole_screen) << run.where();
    run.session.signal(SIGKILL);
    EXPECT_EQ(run.session.wait_exit(10s), 128 + SIGKILL);
    EXPECT_EQ(run.session.tmux_format("#{scroll_region_upper} #{scroll_region_lower}"), whole_screen) << run.where();
    EXPECT_EQ(run.seen().input_modes, run.session.input_modes_at_start()) << run.where();
}

// Ends the run at once, mid-pause: the pause is not waited out.
void sigterm_in_the_intro_pause(const Terminal& t) {
    Run run(t, {e2e::key(keys::esc)});
    ASSERT_TRUE(run.shows(run.expected.intro, 10s, false));
    run.session.show_for(500ms);
    run.session.signal(SIGTERM);
    const auto sent = Clock::now();
    EXPECT_EQ(run.session.wait_exit(10s), 128 + SIGTERM);
    EXPECT_LT(run.session.exit_seen_at() - sent, 1000ms);
    EXPECT_EQ(run.seen().first_mismatch(run.expected.intro.grid, t.palette), "") << run.where();
    expect_given_back(run);
}

// The terminal stops taking output (a stalled link): the program blocks in a write, and a
// SIGTERM still ends it at once and gives the modes back.
void sigterm_while_the_terminal_takes_nothing(const Terminal& t) {
    Run run(t, {e2e::key(keys::esc)});
    ASSERT_TRUE(run.reaches(0));
    // Each resize makes it send the whole picture again, until the terminal's buffer is full.
    for (int i = 0; i < 1000 && !run.session.blocked_writing(); ++i) {
        run.session.resize(80 + i % 2, 25);
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(run.session.blocked_writing());
    run.session.signal(SIGTERM);
    const auto sent = Clock::now();
    EXPECT_EQ(run.session.wait_exit(10s), 128 + SIGTERM);
    EXPECT_LT(run.session.exit_seen_at() - sent, 1000ms);
    EXPECT_TRUE(e2e::same_modes(run.session.modes_now(), run.session.modes_before()));
}

// The window closed during a slide: SIGHUP ends the run with the terminal given back.
void sighup_during_a_slide(const Terminal& t) {
    Run run(t, {e2e::extended(keys::down), e2e::key(keys::esc)});
    ASSERT_TRUE(run.play(0, 1));
    run.session.show_for(200ms);
    run.session.signal(SIGHUP);
    EXPECT_EQ(run.session.wait_exit(10s), 128 + SIGHUP);
    expect_given_back(run);
}

// The terminal went away and the hangup signal cannot reach the program: the failing reads and
// writes end it, without a hang and without spinning.
void terminal_gone_during_a_slide(const Terminal& t) {
    Launch launch;
    launch.hangup_blocked = true;
    Run run(t, {e2e::extended(keys::down), e2e::key(keys::esc)}, launch);
    ASSERT_TRUE(run.play(0, 1));
    run.session.show_for(200ms);
    run.session.close_terminal();
    const auto closed = Clock::now();
    EXPECT_EQ(run.session.wait_exit(10s), 129);
    EXPECT_LT(run.session.exit_seen_at() - closed, 1000ms);
}

// A signal that ends any program (here SIGQUIT from outside) still finds the terminal mended.
void sigquit_from_outside(const Terminal& t) {
    Run run(t, {e2e::key(keys::esc)});
    ASSERT_TRUE(run.reaches(0));
    run.session.signal(SIGQUIT);
    EXPECT_EQ(run.session.wait_exit(10s), 128 + SIGQUIT);
    expect_given_back(run);
}

// Stopped from outside, the reader hands the terminal back as the user had it; continued, it
// takes it again and redraws whatever the shell drew meanwhile. A stop it cannot catch
// (SIGSTOP) is mended on the continue all the same.
void stopped_and_continued(const Terminal& t) {
    Run run(t, {e2e::extended(keys::down), e2e::key(keys::esc)});
    PtySession& session = run.session;
    ASSERT_TRUE(run.reaches(0));

    session.signal(SIGTSTP);
    ASSERT_TRUE(session.wait_for([&] { return session.stopped(); }, 5s));
    session.show_for(100ms);
    EXPECT_TRUE(e2e::same_modes(session.modes_now(), session.modes_before()));
    EXPECT_TRUE(session.screen().cursor_visible());
    EXPECT_EQ(session.screen().input_modes(), vterm::Emulator(80, 25).input_modes());
    session.screen().feed("\x1b[m\x1b[H\x1b[2J$ fg\r\n");
    session.signal(SIGCONT);
    ASSERT_TRUE(run.reaches(0));
    EXPECT_FALSE(e2e::same_modes(session.modes_now(), session.modes_before()));

    session.signal(SIGSTOP);
    ASSERT_TRUE(session.wait_for([&] { return session.stopped(); }, 5s));
    session.screen().feed("\x1b[m\x1b[H\x1b[2J$ fg\r\n");
    session.signal(SIGCONT);
    ASSERT_TRUE(run.reaches(0));

    ASSERT_TRUE(run.play(0, 2));
    EXPECT_EQ(session.wait_exit(10s), 0);
    expect_last_picture(run);
    expect_given_back(run);
}

// Larger twice during a label's slide: the slide ends on the exact picture with nothing stale
// around it, and takes as long as it would have.
void resized_during_a_slide(const Terminal& t) {
    Run run(t, {e2e::extended(keys::down), e2e::key(keys::esc)});
    ASSERT_TRUE(run.reaches(0));
    const auto pressing = Clock::now();
    run.press(0);
    const auto pressed = Clock::now();
    run.session.show_for(250ms);
    run.session.resize(100, 30);
    run.session.show_for(250ms);
    run.session.resize(90, 27);
    ASSERT_TRUE(run.reaches(1));
    const auto nominal = std::chrono::microseconds(run.expected.waiting[1].time - run.expected.step_time[0]);
    EXPECT_GE(run.moment.by - pressing, nominal - 50ms) << "the slide was cut short";
    EXPECT_LE(run.moment.after - pressed, nominal + 1000ms) << "the slide was held up";
    EXPECT_EQ(run.seen().first_stale_cell_outside_the_grid(), "") << run.where();
    run.press(1);
    EXPECT_EQ(run.session.wait_exit(10s), 0);
    expect_last_picture(run);
    expect_given_back(run);
}

std::string notice_for(int columns, int rows) {
    return "This one has " + std::to_string(columns) + " columns and " + std::to_string(rows) + " rows";
}

// Too small in the viewer: the notice, keys still taken; large again: the exact picture.
void resized_in_the_viewer(const Terminal& t) {
    Run run(t, {e2e::extended(keys::down), e2e::key(keys::enter), e2e::key(keys::enter), e2e::extended(keys::page_down),
                e2e::extended(keys::down), e2e::key(keys::esc), e2e::key(keys::esc), e2e::key(keys::esc)});
    PtySession& session = run.session;
    ASSERT_TRUE(run.play(0, 3));
    ASSERT_TRUE(run.reaches(3));
    session.resize(60, 20);
    const auto notice_shown = [&](int columns, int rows) {
        const std::string text = run.seen().text();
        return text.find("at least 80 columns and 25 rows") != std::string::npos &&
               text.find(notice_for(columns, rows)) != std::string::npos;
    };
    ASSERT_TRUE(session.wait_for([&] { return notice_shown(60, 20); }, 5s)) << run.where() << "\n" << run.seen().text();
    run.press(3);  // taken while the notice shows
    session.show_for(300ms);
    session.resize(100, 30);
    ASSERT_TRUE(run.reaches(4));
    EXPECT_EQ(run.seen().first_stale_cell_outside_the_grid(), "") << run.where();

    session.resize(79, 25);  // one column short
    ASSERT_TRUE(session.wait_for([&] { return notice_shown(79, 25); }, 5s)) << run.where() << "\n" << run.seen().text();
    session.resize(80, 25);
    ASSERT_TRUE(run.reaches(4));
    ASSERT_TRUE(run.play(4, run.steps.size()));
    EXPECT_EQ(session.wait_exit(10s), 0);
    expect_last_picture(run);
    expect_given_back(run);
}

// Too small and large again during the intro's pause: the intro comes back exactly and the pause
// still lasts its seven seconds.
void resized_during_the_intro_pause(const Terminal& t) {
    Run run(t, {e2e::key(keys::esc)});
    PtySession& session = run.session;
    ASSERT_TRUE(run.shows(run.expected.intro, 10s, false));
    const Run::Moment intro = run.moment;
    session.show_for(1000ms);
    session.resize(40, 10);
    ASSERT_TRUE(session.wait_for([&] { return run.seen().text().find(notice_for(40, 10)) != std::string::npos; }, 3s));
    session.show_for(1000ms);
    session.resize(80, 25);
    ASSERT_TRUE(run.shows(run.expected.intro, 3s, false));
    // The pause ends where the main menu's picture replaces the intro.
    ASSERT_TRUE(run.leaves(run.expected.intro, 10s));
    EXPECT_GE(run.moment.by - intro.after, 6900ms) << "the intro pause was cut short";
    EXPECT_LE(run.moment.after - intro.by, 8000ms) << "the intro pause was held up";
    ASSERT_TRUE(run.play(0, 1));
    EXPECT_EQ(session.wait_exit(10s), 0);
    expect_given_back(run);
}

// A quarter of a megabyte of keys and sequences at once, in the viewer: the reader takes what
// fits its 15-key buffer, stays responsive, and its memory does not grow.
void flooded_in_the_viewer(const Terminal& t) {
    Run run(t, {e2e::extended(keys::down), e2e::key(keys::enter), e2e::key(keys::enter), e2e::extended(keys::end),
                e2e::key(keys::esc), e2e::key(keys::esc), e2e::key(keys::esc)});
    PtySession& session = run.session;
    ASSERT_TRUE(run.play(0, 3));
    ASSERT_TRUE(run.reaches(3));
    const long memory_before = session.peak_memory_kb();
    std::string flood;
    while (flood.size() < 256 * 1024) {
        flood += t.keys.down;
        flood += "x\x1b[99~\x1b[B\x1b]11;rgb:0000/0000/0000\x1b\\\x1b[200~\x1b[1;5B?";
    }
    session.send(flood);
    // Settled: waiting for a key and no more output for a while.
    ASSERT_TRUE(session.wait_for([&] { return session.waiting_for_key(); }, 30s));
    session.show_for(300ms);
    ASSERT_TRUE(session.wait_for([&] { return session.waiting_for_key(); }, 30s));
    EXPECT_LT(session.peak_memory_kb() - memory_before, 1024) << "kB more after the flood";
    run.press(3);
    ASSERT_TRUE(run.play(4, run.steps.size()));
    EXPECT_EQ(session.wait_exit(10s), 0);
    expect_last_picture(run);
    expect_given_back(run);
}

// Esc typed before the reader started stays in the keyboard buffer, alone: after the intro's
// pause the main menu reads it, as Esc, and the reader ends.
void esc_typed_ahead(const Terminal& t) {
    Step esc = e2e::key(keys::esc);
    esc.typed_ahead = true;
    Launch launch;
    launch.typed_ahead = "\x1b";
    Run run(t, {esc}, launch);
    EXPECT_EQ(run.session.wait_exit(15s), 0);
    expect_last_picture(run);
    expect_given_back(run);
}

struct Case {
    const char* name;
    const Terminal& terminal;
    void (*play)(const Terminal&);
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name << " in " << e2e::name_of(c.terminal.emulator) << " with TERM=" << c.terminal.term;
}

class RealTerminal : public ::testing::TestWithParam<Case> {};

TEST_P(RealTerminal, Run) { GetParam().play(GetParam().terminal); }

using Play = void (*)(const Terminal&);
using Terminals = std::vector<const Terminal*>;

// The terminal types libvterm stands for.
Terminals every_type() { return {&xterm_256color, &xterm, &gnu_screen, &tmux, &linux_console, &rxvt}; }

// The same reader inside the emulators people run it in: tmux under the types it offers and the
// xterm ones users set, GNU screen, and xterm.js.
Terminals every_emulator() {
    return {&in_tmux[0], &in_tmux[1], &in_tmux[2], &in_tmux[3], &in_screen[0], &in_screen[1], &in_xterm_js};
}

// One tmux, one GNU screen and xterm.js, the types spread over the scenarios.
Terminals one_of_each(std::size_t tmux_type, std::size_t screen_type) {
    return {&in_tmux[tmux_type], &in_screen[screen_type], &in_xterm_js};
}

Terminals both(Terminals a, const Terminals& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Scenario {
    const char* name;
    Play play;
    Terminals terminals;
};

// Each scenario with the terminals it runs in. Not every scenario runs in every emulator: not the
// stops (the test draws the shell's picture into libvterm), a stalled or vanished terminal, keys
// typed before the start or a quarter megabyte of them (one tmux command a key), standard output
// elsewhere.
const Scenario scenarios[] = {
    {"walk", walk_through_the_magazine, both(every_type(), every_emulator())},
    {"runtime_error", runtime_error_on_the_terminal, both({&xterm_256color, &tmux, &xterm, &rxvt}, every_emulator())},
    {"runtime_error_into_a_pipe",
     [](const Terminal& t) { runtime_error_into(t, e2e::StandardOutput::pipe); },
     {&gnu_screen}},
    {"runtime_error_into_a_closed_pipe",
     [](const Terminal& t) { runtime_error_into(t, e2e::StandardOutput::closed_pipe); },
     {&linux_console}},
    {"ctrl_c", ctrl_c_in_the_viewer, both({&xterm_256color, &linux_console}, one_of_each(0, 1))},
    {"sigint_from_outside", sigint_from_outside, both({&tmux}, one_of_each(1, 0))},
    {"sigterm_in_the_intro_pause", sigterm_in_the_intro_pause, both({&xterm}, one_of_each(3, 1))},
    {"sigterm_while_the_terminal_takes_nothing", sigterm_while_the_terminal_takes_nothing, {&gnu_screen}},
    {"sighup_during_a_slide", sighup_during_a_slide, both({&linux_console}, one_of_each(2, 0))},
    {"terminal_gone_during_a_slide", terminal_gone_during_a_slide, {&xterm_256color}},
    {"sigquit_from_outside", sigquit_from_outside, both({&rxvt}, one_of_each(0, 1))},
    {"stopped_and_continued", stopped_and_continued, {&xterm_256color}},
    {"resized_during_a_slide", resized_during_a_slide, both({&tmux}, every_emulator())},
    {"resized_in_the_viewer", resized_in_the_viewer, both({&linux_console}, one_of_each(3, 0))},
    {"resized_during_the_intro_pause", resized_during_the_intro_pause, both({&gnu_screen}, one_of_each(1, 1))},
    {"flooded_in_the_viewer", flooded_in_the_viewer, {&xterm_256color}},
    {"esc_typed_ahead", esc_typed_ahead, {&rxvt}},
    {"intro_and_main_menu", intro_and_main_menu, {&in_tmux[2], &in_tmux[3]}},
    {"sigkill_in_the_viewer", sigkill_in_the_viewer, {&in_tmux[0], &in_tmux[3]}},
};

// The table of cases: every scenario in each of its terminals.
std::vector<Case> all_cases() {
    std::vector<Case> cases;
    for (const Scenario& scenario : scenarios) {
        for (const Terminal* terminal : scenario.terminals)
            cases.push_back(Case{scenario.name, *terminal, scenario.play});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Terminals, RealTerminal, ::testing::ValuesIn(all_cases()), [](const auto& info) {
    const Terminal& t = info.param.terminal;
    std::string name = std::string(info.param.name) + "_in_";
    if (t.emulator != EmulatorKind::libvterm) name += std::string(e2e::name_of(t.emulator)) + "_";
    name += t.term;
    for (char& c : name) {
        if (c == '-' || c == '.') c = '_';
    }
    return name;
});

}  // namespace
