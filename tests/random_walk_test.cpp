// Random walks: the whole program, many times over, each run a random sequence of keys through the
// main menu, the help picture, the section lists and the viewer, at random spacings (some while a
// label slides). Whenever the program shows something, and whenever it waits for a key, its
// picture and its state must keep to their rules; every run ends with Esc, with exit code 0 and
// the closing picture. Seeded: a failure names the seed that reproduces it
// (ZUD_WALK_SEED=<seed> ZUD_WALK_RUNS=1).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "console/console.hpp"
#include "content/content.hpp"
#include "content/positions.hpp"
#include "content/sections.hpp"
#include "shell/navigation.hpp"
#include "shell/shell.hpp"
#include "tests/support/program_fixture.hpp"
#include "tests/support/screen_text.hpp"
#include "hosts/scripted/scripted_host.hpp"
#include "viewer/viewer_parts.hpp"
#include "tools/scripted_run/scripted_run.hpp"

namespace {

using namespace scripted;
using screen_text::char_at;
using screen_text::row;

// A rule the program broke, thrown from the observer to end the run there.
struct Broken {
    std::string rule;
};

constexpr std::uint32_t default_seed = 20240501;
constexpr int default_runs = 2000;
constexpr int shards = 4;  // run side by side by CTest

std::uint32_t from_environment(const char* name, std::uint32_t fallback) {
    const char* text = std::getenv(name);
    return text == nullptr ? fallback : static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
}

// ---- the keys ------------------------------------------------------------------------------------

struct WalkKey {
    bool extended;
    std::uint8_t code;
    const char* name;
};

// Every key the program knows, the capital letters and the semicolon that share their codes, and
// keys that mean nothing anywhere. Esc is rarer, so that walks get deep.
constexpr std::array<WalkKey, 27> walk_keys = {{
    {true, up, "Up"},   {true, down, "Down"}, {true, page_up, "PgUp"}, {true, page_down, "PgDn"}, {true, home, "Home"},
    {true, end, "End"}, {true, f1, "F1"},     {false, enter, "Enter"}, {false, enter, "Enter"},   {false, 'H', "H"},
    {false, 'P', "P"},  {false, 'I', "I"},    {false, 'Q', "Q"},       {false, 'G', "G"},         {false, 'O', "O"},
    {false, ';', ";"},  {false, 'h', "h"},    {false, 'p', "p"},       {false, ' ', "Space"},     {false, '\t', "Tab"},
    {false, '7', "7"},  {true, 60, "F2"},     {true, 75, "Left"},      {true, 77, "Right"},       {true, 82, "Ins"},
    {true, 83, "Del"},  {false, esc, "Esc"},
}};

// A spacing: mostly long enough for a slide pair to finish, often short enough to land in one.
Micros random_gap(std::mt19937& random) {
    switch (std::uniform_int_distribution<int>(0, 5)(random)) {
        case 0: return 0;
        case 1: return ms(std::uniform_int_distribution<int>(1, 50)(random));
        case 2: return ms(std::uniform_int_distribution<int>(100, 1900)(random));
        default: return ms(std::uniform_int_distribution<int>(2000, 3000)(random));
    }
}

// Schedules one walk and returns it as text, for the failure message.
std::string schedule_walk(std::mt19937& random) {
    std::string script;
    Micros t = ms(std::uniform_int_distribution<int>(0, 9000)(random));  // some typed during the intro
    const int count = std::uniform_int_distribution<int>(5, 40)(random);
    for (int i = 0; i < count; ++i) {
        const WalkKey& k = walk_keys[std::uniform_int_distribution<std::size_t>(0, walk_keys.size() - 1)(random)];
        if (k.extended) {
            extended_key(t, k.code);
        } else {
            key(t, k.code);
        }
        script += std::to_string(t / 1000) + "ms " + k.name + ", ";
        t += random_gap(random);
    }
    // Out of wherever the walk ended: viewer, list, main menu, help. Each Esc comes after any slide.
    for (int i = 0; i < 4; ++i) {
        t += ms(3000);
        key(t, esc);
        script += std::to_string(t / 1000) + "ms Esc, ";
    }
    return script;
}

// ---- the pictures and their rules ------------------------------------------------------------------

bool rows_match(const screen::ScreenImage& grid, const screen::ScreenImage& picture, int from, int to) {
    const std::size_t begin = screen::cell_offset(1, from);
    const std::size_t finish = screen::cell_offset(1, to + 1);
    return std::equal(grid.begin() + static_cast<std::ptrdiff_t>(begin),
                      grid.begin() + static_cast<std::ptrdiff_t>(finish),
                      picture.begin() + static_cast<std::ptrdiff_t>(begin));
}

bool cells_match(const screen::ScreenImage& grid, const screen::ScreenImage& picture, int r, int from, int to) {
    const auto begin = static_cast<std::ptrdiff_t>(screen::cell_offset(from, r));
    const auto finish = static_cast<std::ptrdiff_t>(screen::cell_offset(to, r) + 2);
    return std::equal(grid.begin() + begin, grid.begin() + finish, picture.begin() + begin);
}

enum class Shown { intro, menu, help, list, viewer, closing, other };

// Which of the program's pictures the grid shows, from the parts nobody draws on.
Shown shown(const screen::ScreenImage& grid) {
    if (rows_match(grid, content::menu_screen(), 1, 17) && rows_match(grid, content::menu_screen(), 19, 25) &&
        cells_match(grid, content::menu_screen(), 18, 1, 12) && cells_match(grid, content::menu_screen(), 18, 69, 80)) {
        return Shown::menu;
    }
    if (grid == content::help_screen()) return Shown::help;
    if (rows_match(grid, content::list_screen(), 1, 15) && rows_match(grid, content::list_screen(), 21, 23) &&
        rows_match(grid, content::list_screen(), 25, 25)) {
        for (int r = 16; r <= 20; ++r) {
            if (!cells_match(grid, content::list_screen(), r, 1, 26) ||
                !cells_match(grid, content::list_screen(), r, 54, 80)) {
                return Shown::other;
            }
        }
        return Shown::list;
    }
    if (rows_match(grid, content::viewer_screen(), 1, 5) && rows_match(grid, content::viewer_screen(), 25, 25)) {
        return Shown::viewer;
    }
    if (rows_match(grid, content::intro_screen(), 1, 22)) return Shown::intro;
    if (grid == content::closing_screen()) return Shown::closing;
    return Shown::other;
}

// `rule` is a text, or a function that makes one: it is only made when the rule is broken.
template <typename Rule>
void require(bool holds, const Rule& rule) {
    if (holds) return;
    if constexpr (std::is_invocable_v<Rule>) {
        throw Broken{rule()};
    } else {
        throw Broken{std::string(rule)};
    }
}

// The track between the brackets holds one label at rest, on blanks.
void check_track_at_rest(const screen::ScreenImage& grid) {
    static constexpr std::array<std::string_view, 7> labels = {" intr0 ", "art1cls", "1ntrvws", "rev1ews",
                                                               "artw0rk", "  bbs  ", "  x1t  "};
    namespace menu = positions::menu;
    const std::string track = row(grid, menu::track_row, menu::track_first, menu::track_last);
    // From the left a label rests from column 37, from the right one column further.
    for (const int first : {menu::rest_before + 1, menu::rest_before + 2}) {
        const auto at = static_cast<std::size_t>(first - menu::track_first);
        for (const std::string_view label : labels) {
            if (track.compare(at, label.size(), label) != 0) continue;
            std::string rest = track;
            rest.replace(at, label.size(), label.size(), ' ');
            if (rest.find_first_not_of(std::string(" \0", 2)) == std::string::npos) return;
        }
    }
    throw Broken{"the track shows no label at rest: \"" + track + "\""};
}

void check_list(const screen::ScreenImage& grid) {
    const auto& nav = shell::navigation_state();
    bool known_section = false;
    for (const content::Section& section : content::sections) {
        known_section |= nav.section_key.view() == section.key && nav.entry_count == section.entry_count;
    }
    require(known_section, "the list runs on a section the shell does not have");
    require(nav.list_selection >= 1 && nav.list_selection <= nav.entry_count, [&] {
        return "list selection " + std::to_string(nav.list_selection) + " outside 1.." +
               std::to_string(nav.entry_count);
    });
    std::array<char, 8> number{};  // room for any byte: the rule above is what keeps it two digits
    std::snprintf(number.data(), number.size(), "%02d", nav.list_selection);
    namespace list = positions::list;
    const std::string shown = row(grid, list::selected_row, list::number_column, list::number_column + 1);
    require(shown == number.data(), [&] { return "row 18 shows entry " + shown + ", not the selection"; });
}

void check_viewer(const screen::ScreenImage& grid) {
    const auto& nav = shell::navigation_state();
    // The list was left with Enter on the entry now shown; the viewer keeps both as they were.
    require(nav.last_key == enter, [&] { return "last_key in the viewer is " + std::to_string(nav.last_key); });
    require(nav.chosen_entry == nav.list_selection, "the chosen entry differs from the list's selection");
    require(nav.entry_title.view() == nav.list_titles[nav.chosen_entry].view(), "the viewer opened another entry");
    // The window's top, as row 7 shows it: its last line, three digits.
    const std::string last_line = row(grid, 7, 53, 55);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    require(last_line.size() == 3 && std::all_of(last_line.begin(), last_line.end(), digit),
            [&] { return "row 7 shows line \"" + last_line + "\""; });
    const int top = std::stoi(last_line) - viewer::window_lines;
    const int total = nav.entry_line_count;
    require(top >= 0 && top <= total - viewer::window_lines, [&] {
        return "window top " + std::to_string(top) + " outside 0.." + std::to_string(total - viewer::window_lines);
    });
    // The window holds the article's lines from the top on, under the frame's two marks of row 9.
    const auto article = content::find_article(nav.section_key.view(), nav.chosen_entry);
    require(article.has_value(), "an entry without stored lines");
    const content::ArticleUnit unit = content::unit(article->unit);
    for (int i = 0; i < viewer::window_lines; ++i) {
        const int line = article->first_line + top + i;
        if (line >= unit.lines) break;
        const std::uint8_t* stored = unit.bytes + static_cast<std::size_t>(line) * content::line_bytes;
        for (int c = 1; c <= screen::columns; ++c) {
            if (i == 0 && positions::viewer::keeps_mark(c)) continue;
            const std::size_t at = screen::cell_offset(c, 9 + i);
            require(grid[at] == stored[(c - 1) * 2] && grid[at + 1] == stored[(c - 1) * 2 + 1], [&] {
                return "window row " + std::to_string(9 + i) + " is not article line " + std::to_string(top + i);
            });
        }
    }
}

// How often the walks waited on each picture: a generator that never got into the viewer would
// prove little.
std::array<int, 7> waits_on{};

void observe_walk(Moment moment) {
    if (moment == Moment::key_poll) {
        require(console::queued_keys() <= console::key_queue_capacity, "the key queue overflowed");
        return;
    }
    const screen::ScreenImage& grid = console::grid();
    if (now() == 0) {
        // The extraction's bar, redrawn byte by byte on the intro picture.
        require(rows_match(grid, content::intro_screen(), 1, 22), "the extraction drew outside row 23");
        return;
    }
    const Shown now_shown = shown(grid);
    if (moment == Moment::present) {
        // Between key waits too (a label sliding, the intro's pause), the picture is one of the
        // program's, drawn on only where its rules allow.
        require(now_shown != Shown::other, "a present shows none of the program's pictures");
        return;
    }
    ++waits_on[static_cast<std::size_t>(now_shown)];
    switch (now_shown) {
        case Shown::menu: check_track_at_rest(grid); break;
        case Shown::help: break;
        case Shown::list: check_list(grid); break;
        case Shown::viewer: check_viewer(grid); break;
        default: throw Broken{"the program waits for a key on a picture it never waits on"};
    }
}

class RandomWalk : public ProgramFixture, public ::testing::WithParamInterface<int> {};

TEST_P(RandomWalk, EveryWalkKeepsToTheRulesAndEndsWithTheClosingPicture) {
    const std::uint32_t first_seed = from_environment("ZUD_WALK_SEED", default_seed);
    const int runs = static_cast<int>(from_environment("ZUD_WALK_RUNS", default_runs));
    waits_on = {};
    // Shard k takes runs k, k + shards, ...; with one run asked for, the first shard takes it.
    for (int run = GetParam(); run < runs; run += shards) {
        const std::uint32_t seed = first_seed + static_cast<std::uint32_t>(run);
        scripted::reset();
        count_frames_only();
        std::mt19937 random(seed);
        const std::string script = schedule_walk(random);
        observe(observe_walk);

        std::string failure;
        try {
            const int code = scripted_run::run_program();
            const auto& nav = shell::navigation_state();
            if (code != 0) failure = "exit code " + std::to_string(code) + ": " + std::string(standard_output());
            else if (console::grid() != content::closing_screen()) failure = "it ended without the closing picture";
            else if (console::cursor().shape != screen::CursorShape::underline || console::cursor().column != 1 ||
                     console::cursor().row != 23)
                failure = "the cursor is not back at column 1 of row 23";
            else if (std::filesystem::exists("Zud4.Dat")) failure = "the catalog file stayed";
            else if (!(nav.last_key == esc || (nav.last_key == enter && nav.menu_item == 7)))
                failure = "the main menu did not leave with Esc or Enter on the exit item";
        } catch (const Broken& broken) {
            failure = broken.rule;
        } catch (const ScriptExhausted&) {
            failure = "four Escs did not end the run";
        }
        observe(nullptr);
        ASSERT_TRUE(failure.empty()) << "seed " << seed << " (ZUD_WALK_SEED=" << seed << " ZUD_WALK_RUNS=1) at "
                                     << now() / 1000 << " ms: " << failure << "\nkeys: " << script;
    }
    if (runs >= shards * 50) {
        for (const Shown place : {Shown::menu, Shown::help, Shown::list, Shown::viewer}) {
            EXPECT_GT(waits_on[static_cast<std::size_t>(place)], 0)
                << "no walk waited on picture " << static_cast<int>(place);
        }
    }
    std::printf("waits on the menu %d, help %d, list %d, viewer %d\n", waits_on[1], waits_on[2], waits_on[3],
                waits_on[4]);
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomWalk, ::testing::Range(0, shards));

}  // namespace
