// The reader's run: the intro, Down and Up on the main menu a few times (one Down stopped in
// mid-slide), the articles' first entry in the viewer with each of its keys, a long wait for a
// key, and the way out.
#include <signal.h>

#include <string>
#include <string_view>

#include "bench/figures.hpp"
#include "bench/terminal_keys.hpp"
#include "tools/scratch/scratch.hpp"
#include "content/content.hpp"
#include "content/sections.hpp"

namespace bench {
namespace {

// Longer than any gap inside one answer (the slides step every 5 ms), short enough to keep the
// run brisk.
constexpr Micros quiet = ms(400);

// A slide pair steps for longer than this without a byte, where blank letters travel.
constexpr Micros quiet_in_slides = ms(1000);

// How many of a Down's 196 + 189 steps lie between its first and its last visible change: a blank
// letter's steps change no cell, so the slide-out's first letters (7, 6, ...) and the slide-in's
// last ones (1, 2, ...) go unseen while they are blank.

int visible_steps(std::string_view from, std::string_view to) {
    int steps = 196 + 189;
    for (int k = 7; k >= 1 && from[static_cast<std::size_t>(k - 1)] == ' '; --k) steps -= 32 - k;
    for (int k = 1; k <= 7 && to[static_cast<std::size_t>(k - 1)] == ' '; ++k) steps -= 23 + k;
    return steps;
}

// An Up's 189 + 182 steps, likewise: its slide-out moves letters 1, 2, ... first, and its slide-in
// brings letter 7 in last.
int visible_up_steps(std::string_view from, std::string_view to) {
    int steps = 189 + 182;
    for (int k = 1; k <= 7 && from[static_cast<std::size_t>(k - 1)] == ' '; ++k) steps -= 23 + k;
    for (int k = 7; k >= 1 && to[static_cast<std::size_t>(k - 1)] == ' '; --k) steps -= 30 - k;
    return steps;
}

// The viewer's position field on row 7: the last line shown, "/", the article's length.
bool shows_position(const PtyRun& run, const std::string& position) {
    return run.screen->row_text(7).find(position) != std::string::npos;
}

struct ViewerStep {
    const char* name;
    Key key;
    int presses;
    const char* position_after;  // "arti" entry 1 has 141 lines
};

// From the top of the article: each key a few times where it moves, then back.
constexpr ViewerStep viewer_steps[] = {
    // clang-format off
    {"Down", Key::down, 5, "021/141"},   {"Up", Key::up, 5, "016/141"},
    {"PgDn", Key::page_down, 3, "064/141"}, {"PgUp", Key::page_up, 3, "016/141"},
    {"End", Key::end, 1, "141/141"},     {"Home", Key::home, 1, "016/141"},
    {"End", Key::end, 1, "141/141"},     {"Home", Key::home, 1, "016/141"},
    {"nothing (Up at the top)", Key::up, 3, "016/141"},
    // clang-format on
};

KeyAnswers& answers_for(RunFigures& figures, const std::string& name) {
    for (KeyAnswers& k : figures.keys) {
        if (k.name == name) return k;
    }
    figures.keys.push_back(KeyAnswers{name, {}});
    return figures.keys.back();
}

}  // namespace

RunFigures measure_reader(const std::string& executable, int menu_downs, int menu_ups, Micros idle_span) {
    RunFigures figures;
    const scratch::Directory directory("zud-bench");
    std::filesystem::copy_file(executable, directory.path() / "Zud-04.Exe");
    PtyRun run;
    pty::Start reader;
    reader.directory = directory.path();
    reader.argv = {"./Zud-04.Exe"};
    start(run, reader);
    const auto trouble = [&](const std::string& what) { figures.troubles.push_back(what); };
    const auto key = [&](Key k) { return key_bytes(k, cursor_keys(run)); };

    // The intro picture (the caption and bar below row 22 come with it), then the bar to its end;
    // the seven-second pause that follows is quiet.
    const auto intro_shown = [&] {
        return run.screen->first_mismatch(content::intro_screen(), vterm::Palette::sixteen, 1, 22).empty();
    };
    if (!record_until(run, run.launched + ms(5000), intro_shown)) trouble("the intro picture never showed");
    figures.first_picture = run.arrivals.empty() ? 0 : run.arrivals.back().at - run.launched;
    record_until_quiet(run, ms(1000), run.launched + ms(6000));
    if (!run.arrivals.empty()) {
        figures.first_byte = run.arrivals.front().at - run.launched;
        figures.intro_time = run.arrivals.back().at - run.arrivals.front().at;
    }
    figures.intro_bytes = run.output.size();
    if (run.screen->row_text(23).find("100%") == std::string::npos) trouble("the bar did not reach 100%");

    // The main menu comes after the pause and slides its first label in.
    const auto menu_shown = [&] {
        return run.screen->first_mismatch(content::menu_screen(), vterm::Palette::sixteen, 1, 17).empty();
    };
    if (!record_until(run, now() + ms(9000), menu_shown)) trouble("the main menu never showed");
    record_until_quiet(run, quiet, now() + ms(5000));

    for (int i = 0; i < menu_downs; ++i) {
        const std::size_t first_arrival = run.arrivals.size();
        figures.menu_downs.push_back(press(run, key(Key::down), quiet_in_slides));
        const auto item = [](int n) { return static_cast<std::uint8_t>(1 + n % content::menu_items); };
        const int steps = visible_steps(content::menu_label(item(i)), content::menu_label(item(i + 1)));
        figures.menu_down_steps.push_back(steps);
        if (steps != 196 + 189) continue;
        for (std::size_t a = first_arrival + 1; a < run.arrivals.size(); ++a) {
            figures.step_gaps.push_back(run.arrivals[a].at - run.arrivals[a - 1].at);
        }
    }
    // Then round the items the other way, back to the same one.
    for (int i = 0; i < menu_ups; ++i) {
        const auto item = [&](int n) {
            constexpr int items = content::menu_items;
            return static_cast<std::uint8_t>(1 + ((menu_downs - n) % items + items) % items);
        };
        figures.menu_ups.push_back(press(run, key(Key::up), quiet_in_slides));
        figures.menu_up_steps.push_back(
            visible_up_steps(content::menu_label(item(i)), content::menu_label(item(i + 1))));
    }
    // A Down stopped in mid-slide (SIGSTOP, as a debugger or a stalled machine would) and
    // continued: it goes on at its pace from there, never hurrying through the steps it missed,
    // so it ends as much later than an ordinary Down as it was stopped. An Up brings it back.
    {
        figures.stop_span = ms(500);
        const Micros sent = now();
        send(run, key(Key::down));
        record_until(run, sent + ms(900));
        ::kill(run.pid, SIGSTOP);
        record_until(run, now() + figures.stop_span);
        ::kill(run.pid, SIGCONT);
        record_until_quiet(run, quiet_in_slides, now() + ms(5000));
        figures.stopped_down = run.arrivals.back().at - sent;
        press(run, key(Key::up), quiet_in_slides);
    }
    // From item 1, eight Downs go round to item 2, the articles.
    if (run.screen->row_text(18).find("art1cls") == std::string::npos) trouble("the menu is not on \"art1cls\"");
    press(run, key(Key::enter), quiet);
    press(run, key(Key::enter), quiet);  // the list opens on entry 1
    if (!shows_position(run, "016/141")) trouble("the viewer did not open \"arti\" entry 1");

    for (const ViewerStep& step : viewer_steps) {
        KeyAnswers& answers = answers_for(figures, step.name);
        for (int i = 0; i < step.presses; ++i) answers.answers.push_back(press(run, key(step.key), quiet));
        if (!shows_position(run, step.position_after)) {
            trouble(std::string("after ") + step.name + " the viewer does not show " + step.position_after);
        }
    }

    measure_idle_wait(run, idle_span, figures);

    // Out through the list and the main menu.
    press(run, key(Key::esc), quiet);
    press(run, key(Key::esc), ms(1500));  // the menu slides its first label in
    send(run, key(Key::esc));
    figures.exit_code = finish(run, now() + ms(5000));
    if (figures.exit_code != 0) trouble("the reader ended with " + std::to_string(figures.exit_code));
    return figures;
}

}  // namespace bench
