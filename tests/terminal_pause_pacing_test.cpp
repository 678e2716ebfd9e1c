// How a pause decides when to stop sleeping: by how late the kernel's wake-ups have lately come,
// within bounds, and unmoved by a wake-up that other work held up.
#include <gtest/gtest.h>

#include "hosts/terminal/pause_pacing.hpp"

namespace {

using pause_pacing::Micros;

// Wakes `times` times, each `late` after the time asked for.
pause_pacing::Lateness after_wakes(Micros late, int times) {
    pause_pacing::Lateness lateness;
    for (int i = 0; i < times; ++i) pause_pacing::note_wake(lateness, 1'000'000, 1'000'000 + late);
    return lateness;
}

TEST(PausePacing, TheMarginFollowsHowLateWakeUpsCome) {
    struct Case {
        Micros late;
        Micros low;
        Micros high;
    };
    for (const Case c : {Case{30, 55, 65},     // a quiet machine: twice the lateness
                         Case{100, 195, 205},  // a slower one
                         Case{0, pause_pacing::least_margin, pause_pacing::least_margin},     // never below the least
                         Case{350, pause_pacing::most_margin, pause_pacing::most_margin}}) {  // nor above the most
        const Micros margin = pause_pacing::sleep_margin(after_wakes(c.late, 100));
        EXPECT_GE(margin, c.low) << c.late;
        EXPECT_LE(margin, c.high) << c.late;
    }
}

TEST(PausePacing, OneOddWakeUpMovesLittleAndAHeldUpOneNothing) {
    pause_pacing::Lateness lateness = after_wakes(40, 100);
    const Micros settled = pause_pacing::sleep_margin(lateness);

    pause_pacing::note_wake(lateness, 1'000'000, 1'000'000 + 900);  // late, but by the timer
    EXPECT_GT(pause_pacing::sleep_margin(lateness), settled);
    EXPECT_LE(pause_pacing::sleep_margin(lateness), settled + 250);

    const Micros before = pause_pacing::sleep_margin(lateness);
    pause_pacing::note_wake(lateness, 1'000'000, 1'000'000 + 80'000);  // another process had the CPU
    EXPECT_EQ(pause_pacing::sleep_margin(lateness), before);

    pause_pacing::note_wake(lateness, 1'000'000, 999'990);  // a wake-up before its time counts as on time
    EXPECT_LT(pause_pacing::sleep_margin(lateness), before);
}

}  // namespace
