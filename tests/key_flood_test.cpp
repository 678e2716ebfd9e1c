// A flood of keys, 10,000 a second for ten seconds, into the main menu, a section list and the
// viewer: the console's queue holds at most 15 keystrokes as the PC's buffer did, the surplus is
// lost rather than piled up, and the next key after the flood is answered as it would be anyway.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "console/console.hpp"
#include "content/content.hpp"
#include "tests/support/program_fixture.hpp"
#include "hosts/scripted/scripted_host.hpp"
#include "tools/scripted_run/scripted_run.hpp"

namespace {

using namespace scripted;

constexpr Micros flood_length = ms(10'000);
// 10,000 keys a second, arriving as a terminal hands them over: a burst of 100 every 10 ms.
constexpr Micros burst_spacing = ms(10);
constexpr int burst_keys = 100;
constexpr Micros typing_spacing = 100;
constexpr Micros slide_pair = ms((196 + 189) * 5);

struct FloodCase {
    const char* where;
    int enters_before;       // Enter on the main menu's first item, then on the list's first entry
    std::uint8_t flood_key;  // an extended key, held down
    int escs_after;          // back out to the main menu and leave
    Micros longest_answer;   // from the first Esc after the flood to the end of the run
};

using KeyFlood = ProgramFixture;

TEST_F(KeyFlood, TheQueueStaysWithinFifteenAndTheNextKeyIsAnsweredAtOnce) {
    const FloodCase cases[] = {
        // Down moves one item per slide pair; a queue that kept the flood would owe hours of slides.
        {"main menu", 0, down, 1, ms(196 * 5)},
        {"section list", 1, down, 2, ms(196 * 5)},
        {"viewer", 2, page_down, 3, ms(196 * 5)},
    };
    for (const FloodCase& c : cases) {
        SCOPED_TRACE(c.where);
        reset();
        count_frames_only();
        int most_queued = 0;
        observe([&most_queued](Moment) { most_queued = std::max(most_queued, console::queued_keys()); });

        Micros t = menu_ready;
        for (int i = 0; i < c.enters_before; ++i) key(t += slide_pair, enter);
        const Micros flood_start = t += slide_pair;
        for (Micros at = flood_start; at < flood_start + flood_length; at += burst_spacing) {
            for (int i = 0; i < burst_keys; ++i) extended_key(at, c.flood_key);
        }
        // The main menu may owe one more slide pair for a key queued just before the flood ended.
        const Micros first_esc = flood_start + flood_length + 2 * slide_pair;
        for (int i = 0; i < c.escs_after; ++i) key(first_esc + static_cast<Micros>(i) * slide_pair, esc);

        EXPECT_EQ(scripted_run::run_program(), 0);
        observe(nullptr);
        EXPECT_EQ(console::grid(), content::closing_screen());
        EXPECT_FALSE(std::filesystem::exists("Zud4.Dat"));
        EXPECT_EQ(most_queued, console::key_queue_capacity);
        EXPECT_LE(now(), first_esc + static_cast<Micros>(c.escs_after - 1) * slide_pair + c.longest_answer);
    }
}

// During the seven-second intro nothing reads the keyboard: the queue fills to its capacity and
// keeps the first fifteen keys typed, which the main menu then reads in order.
TEST_F(KeyFlood, KeysTypedDuringTheIntroKeepTheFirstFifteen) {
    count_frames_only();
    int most_queued = 0;
    observe([&most_queued](Moment) { most_queued = std::max(most_queued, console::queued_keys()); });
    // Fourteen keys that mean nothing to the main menu, then Esc as the fifteenth; every later key
    // of the flood (Enter, which would open a section) is lost.
    Micros t = ms(1);
    for (int i = 0; i < 14; ++i) key(t += typing_spacing, 'x');
    key(t += typing_spacing, esc);
    for (; t < ms(6999); t += typing_spacing) key(t, enter);
    EXPECT_EQ(scripted_run::run_program(), 0);
    observe(nullptr);
    EXPECT_EQ(most_queued, console::key_queue_capacity);
    EXPECT_EQ(now(), ms(7000 + 189 * 5));  // the Esc was read as soon as the menu first waited
    EXPECT_EQ(console::grid(), content::closing_screen());
}

}  // namespace
