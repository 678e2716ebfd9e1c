// The stops a shell's job control sends, against the host's signal handling (signals.hpp), in a
// child that waits as the host waits: SIGTTIN and SIGTTOU stop it like SIGTSTP, and a stop
// followed at once by a continue never leaves it stopped for good, whether the continue comes
// before or after the stop is made.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <string>

#include "hosts/terminal/signals.hpp"

namespace {

using Clock = std::chrono::steady_clock;

void spin(std::chrono::microseconds length) {
    const auto until = Clock::now() + length;
    while (Clock::now() < until) {
    }
}

// The child: says 'r' once its handlers are in place, then waits as the host does; on a stop it
// spends a while as the host does giving the terminal back, then stops unless continued
// meanwhile; each continue is reported with a 'c'.
// `own_session`: a group no shell could continue, where the kernel drops a terminal stop.
[[noreturn]] void serve(int control, int report, bool own_session) {
    if (own_session) {
        ::setsid();
    } else {
        ::setpgid(0, 0);
    }
    signals::install();
    (void)!::write(report, "r", 1);
    for (;;) {
        pollfd p{control, POLLIN, 0};
        if (::ppoll(&p, 1, nullptr, &signals::wait_mask()) > 0) ::_exit(0);
        if (signals::stop_requested()) {
            spin(std::chrono::microseconds(300));  // the terminal given back
            signals::stop_unless_continued();
        }
        if (signals::take_continue()) (void)!::write(report, "c", 1);
    }
}

class StopSignals : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_EQ(::pipe(control.data()), 0);
        ASSERT_EQ(::pipe(report.data()), 0);
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(control[1]);  // so that the test's end of it closing ends the child
            ::close(report[0]);
            serve(control[0], report[1], GetParam());
        }
        ::close(control[0]);
        ::close(report[1]);
        // A stop sent before the handlers are in place would take the default action, which the
        // kernel drops for a group no shell could continue; a busy machine can take that long.
        ASSERT_EQ(reported(), 'r') << "the child never said its handlers were in place";
    }
    void TearDown() override {
        ::kill(child, SIGCONT);
        ::close(control[1]);  // the child ends
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(report[0]);
    }
    // The child's next word within ten seconds (a stopped child never says it), or 0.
    char reported() {
        pollfd p{report[0], POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) return 0;
        char c = 0;
        return ::read(report[0], &c, 1) == 1 ? c : 0;
    }
    bool continue_reported() { return reported() == 'c'; }

    bool stopped() const {
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t name_end = text.rfind(')');
        return name_end != std::string::npos && name_end + 2 < text.size() && text[name_end + 2] == 'T';
    }

    bool becomes_stopped() const {
        for (int i = 0; i < 2000; ++i) {
            if (stopped()) return true;
            spin(std::chrono::microseconds(1000));
        }
        return false;
    }

    std::array<int, 2> control{};
    std::array<int, 2> report{};
    pid_t child = -1;
};

TEST_P(StopSignals, EachJobControlStopStopsItAndAContinueBringsItBack) {
    for (const int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        SCOPED_TRACE(strsignal(stop));
        ::kill(child, stop);
        EXPECT_TRUE(becomes_stopped());
        ::kill(child, SIGCONT);
        EXPECT_TRUE(continue_reported());
        EXPECT_FALSE(stopped());
    }
}

TEST_P(StopSignals, AStopFollowedAtOnceByAContinueNeverLeavesItStopped) {
    for (int trial = 0; trial < 200; ++trial) {
        ::kill(child, SIGTSTP);
        spin(std::chrono::microseconds(trial % 4 * 100));  // 0 to 300 us: before, during and after the give-back
        ::kill(child, SIGCONT);
        ASSERT_TRUE(continue_reported()) << "trial " << trial << " left the child stopped for good";
        spin(std::chrono::microseconds(500));
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, StopSignals, ::testing::Bool(), [](const auto& info) {
    return info.param ? std::string("in_a_session_of_its_own") : std::string("under_a_shell");
});

}  // namespace
