// less -S beside the reader, in the same kind of pseudo-terminal: a generated text of 400 lines,
// scrolled by a line and by a page with its own keys and with the terminal's, then a long wait.
#include <fstream>
#include <string>

#include "bench/figures.hpp"
#include "bench/terminal_keys.hpp"
#include "tools/scratch/scratch.hpp"

namespace bench {
namespace {

// The silence span handed to record_until_quiet after the first page and to every press.
constexpr Micros quiet = ms(400);

// Lines of words in varied lengths, some wider than the screen (which -S cuts off).
void write_text(const std::filesystem::path& file) {
    static const char* const words[] = {"pixel", "shade", "dither", "ansi", "block", "glyph", "scene", "palette"};
    std::ofstream out(file);
    // A fixed seed and a 32-bit linear congruential step give the same text on every run.
    std::uint32_t seed = 12345;
    for (int line = 1; line <= 400; ++line) {
        std::string text = std::to_string(line) + ":";
        seed = seed * 1664525U + 1013904223U;
        // The top byte sets a target of 20 to 119 characters; words are added until it is reached,
        // so a line may run one word past it.
        const std::size_t width = 20 + (seed >> 24) % 100;
        while (text.size() < width) {
            seed = seed * 1664525U + 1013904223U;
            text += " ";
            // The top three bits pick one of the eight words.
            text += words[seed >> 29];
        }
        out << text << '\n';
    }
}

struct Step {
    const char* name;
    // Given the terminal's current cursor-key mode, so arrow and paging keys are sent in the form
    // it expects.
    std::string (*bytes)(CursorKeys mode);
    int presses;
};

// The step's names pair each with the reader's key it stands beside.
const Step steps[] = {
    {"Down: j", [](CursorKeys) { return std::string("j"); }, 5},
    {"Down", [](CursorKeys m) { return key_bytes(Key::down, m); }, 5},
    {"Up: k", [](CursorKeys) { return std::string("k"); }, 5},
    {"Up", [](CursorKeys m) { return key_bytes(Key::up, m); }, 5},
    {"PgDn: space", [](CursorKeys) { return std::string(" "); }, 3},
    {"PgDn", [](CursorKeys m) { return key_bytes(Key::page_down, m); }, 3},
    {"PgUp: b", [](CursorKeys) { return std::string("b"); }, 3},
    {"PgUp", [](CursorKeys m) { return key_bytes(Key::page_up, m); }, 3},
    {"End", [](CursorKeys m) { return key_bytes(Key::end, m); }, 1},
    {"Home", [](CursorKeys m) { return key_bytes(Key::home, m); }, 1},
    {"End", [](CursorKeys m) { return key_bytes(Key::end, m); }, 1},
    {"Home", [](CursorKeys m) { return key_bytes(Key::home, m); }, 1},
    {"nothing (Up at the top)", [](CursorKeys m) { return key_bytes(Key::up, m); }, 3},
};

}  // namespace

RunFigures measure_less(Micros idle_span) {
    RunFigures figures;
    const scratch::Directory directory("zud-bench");
    write_text(directory.path() / "text.txt");
    PtyRun run;
    pty::Start less;
    less.directory = directory.path();
    less.argv = {"less", "-S", "text.txt"};
    start(run, less);
    const auto trouble = [&](const std::string& what) { figures.troubles.push_back(what); };

    const auto first_page_shown = [&] { return run.screen->row_text(24).find("24:") != std::string::npos; };
    // A missing first page is noted as trouble, and the run goes on.
    if (!record_until(run, run.launched + ms(5000), first_page_shown)) trouble("less never showed its first page");
    if (!run.arrivals.empty()) {
        figures.first_byte = run.arrivals.front().at - run.launched;
        figures.first_picture = run.arrivals.back().at - run.launched;
    }
    // Waits for the output to settle, so no startup output is counted toward the first key.
    record_until_quiet(run, quiet, now() + ms(5000));

    for (const Step& step : steps) {
        KeyAnswers* answers = nullptr;
        // Steps with the same name, such as the two End and Home pairs, add to one entry.
        for (KeyAnswers& k : figures.keys) {
            if (k.name == step.name) answers = &k;
        }
        if (answers == nullptr) answers = &figures.keys.emplace_back(KeyAnswers{step.name, {}});
        for (int i = 0; i < step.presses; ++i) {
            // The mode is read again for each press.
            answers->answers.push_back(press(run, step.bytes(cursor_keys(run)), quiet));
        }
    }
    if (run.screen->row_text(1).rfind("1:", 0) != 0) trouble("less is not back on its first line");

    measure_idle_wait(run, idle_span, figures);

    send(run, "q");
    // Quits with q and waits up to five seconds for the exit.
    figures.exit_code = finish(run, now() + ms(5000));
    if (figures.exit_code != 0) trouble("less ended with " + std::to_string(figures.exit_code));
    return figures;
}

}  // namespace bench
