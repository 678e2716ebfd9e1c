// A flood into the real reader's terminal: Down held at 10,000 keys a second for ten seconds on
// the main menu, whose label slides take two seconds a step. The reader keeps reading its
// terminal all the while, its memory stays where it was, and the next key after the flood is
// answered as it would be anyway.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "content/content.hpp"
#include "tests/e2e/pty_session.hpp"

namespace {

using e2e::milliseconds;
using e2e::PtySession;
using Clock = std::chrono::steady_clock;

constexpr std::string_view down_key = "\x1b[B";
constexpr int keys_per_second = 10'000;
constexpr int flood_seconds = 10;
constexpr int burst_keys = 100;  // every 10 ms

// Resident memory of a process in kB, from /proc.
long resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    return -1;
}

TEST(KeyFloodE2e, TenThousandKeysASecondLeaveMemoryFlatAndTheNextKeyAnswered) {
    PtySession session(e2e::Launch{});
    vterm::Emulator& screen = session.screen();
    const auto menu_shown = [&] {
        return screen.first_mismatch(content::menu_screen(), vterm::Palette::sixteen, 1, 17).empty();
    };
    ASSERT_TRUE(session.wait_for(menu_shown, milliseconds(15000))) << screen.text();
    const long memory_before = resident_kb(session.pid());
    ASSERT_GT(memory_before, 0);

    // The bursts go out on time, as far as the pty takes them without waiting; output is shown
    // in between, so that the reader never blocks on a full terminal.
    std::string waiting;
    long bytes_sent = 0;
    long memory_most = memory_before;
    const auto start = Clock::now();
    for (int burst = 0; burst < keys_per_second / burst_keys * flood_seconds; ++burst) {
        const auto due = start + milliseconds(10) * burst;
        while (Clock::now() < due) session.show_output(milliseconds(1));
        for (int i = 0; i < burst_keys; ++i) waiting += down_key;
        const std::size_t taken = session.send_some(waiting);
        bytes_sent += static_cast<long>(taken);
        waiting.erase(0, taken);
        if (burst % 100 == 0) memory_most = std::max(memory_most, resident_kb(session.pid()));
    }
    const auto flood_took = Clock::now() - start;
    memory_most = std::max(memory_most, resident_kb(session.pid()));
    const long keys_sent = bytes_sent / static_cast<long>(down_key.size());

    // The terminal took nearly every key: the reader went on reading while it slid its labels.
    EXPECT_GE(keys_sent, keys_per_second * flood_seconds * 9 / 10);
    EXPECT_LT(flood_took, std::chrono::seconds(flood_seconds + 2));
    EXPECT_LE(memory_most - memory_before, 256) << "kB more than before the flood";
    std::printf("flood: %ld keys in %ld ms; resident memory %ld kB before, at most %ld kB during\n", keys_sent,
                static_cast<long>(std::chrono::duration_cast<milliseconds>(flood_took).count()), memory_before,
                memory_most);

    while (!waiting.empty()) {
        waiting.erase(0, session.send_some(waiting));
        session.show_output(milliseconds(1));
    }
    // What the flood left queued costs at most two more slide pairs (a key read after a slide
    // flushes the rest, as the menu always does). Once the label rests, Esc leaves as ever.
    std::string track = screen.row_text(18);
    auto still_since = Clock::now();
    const auto label_rests = [&] {
        if (screen.row_text(18) != track) {
            track = screen.row_text(18);
            still_since = Clock::now();
        }
        return Clock::now() - still_since > milliseconds(1000);  // a slide moves every 5 ms
    };
    ASSERT_TRUE(session.wait_for(label_rests, milliseconds(15000))) << "the label never came to rest";
    session.send_some("\x1b");
    EXPECT_EQ(session.wait_exit(milliseconds(5000)), 0);
    EXPECT_EQ(screen.first_mismatch(content::closing_screen(), vterm::Palette::sixteen), "") << screen.text();
}

}  // namespace
