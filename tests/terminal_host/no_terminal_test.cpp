// Zud-04.Exe where it cannot have its terminal: it says which of two things is wrong, and ends
// with 1 before it touches anything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>

namespace {

struct Ending {
    int exit_code = -1;
    std::string said;  // on standard error
};

// Runs the reader with `prepare` done in the child first.
Ending run_reader(void (*prepare)()) {
    std::array<int, 2> error_pipe{};
    if (::pipe(error_pipe.data()) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(error_pipe[1], 2);
        ::close(error_pipe[0]);
        ::close(error_pipe[1]);
        prepare();
        ::execl(ZUD_EXE, "Zud-04.Exe", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(error_pipe[1]);
    Ending ending;
    std::array<char, 256> chunk{};
    for (ssize_t got = ::read(error_pipe[0], chunk.data(), chunk.size()); got > 0;
         got = ::read(error_pipe[0], chunk.data(), chunk.size())) {
        ending.said.append(chunk.data(), static_cast<std::size_t>(got));
    }
    ::close(error_pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ending.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return ending;
}

TEST(NoTerminal, WithoutAControllingTerminalItSaysItHasNone) {
    const Ending ending = run_reader([] { ::setsid(); });
    EXPECT_EQ(ending.exit_code, 1);
    EXPECT_EQ(ending.said, "Zud-04 needs a terminal to run in, and this process has none (no /dev/tty).\n");
}

// A pseudo-terminal for the child to take as its controlling terminal; its slave's name.
int terminal = -1;
std::string terminal_name;

TEST(NoTerminal, OutOfFileDescriptorsItSaysWhatFailed) {
    terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    terminal_name = ::ptsname(terminal);
    const Ending ending = run_reader([] {
        // A terminal there, and the descriptors to open it used up (ulimit -n 4).
        ::setsid();
        const int slave = ::open(terminal_name.c_str(), O_RDWR);
        ::ioctl(slave, TIOCSCTTY, 0);
        ::close_range(3, ~0U, 0);  // whatever else the test was handed

        const rlimit four{4, 4};  // standard input, output and error, and one more
        ::setrlimit(RLIMIT_NOFILE, &four);
    });
    ::close(terminal);
    EXPECT_EQ(ending.exit_code, 1);
    EXPECT_EQ(ending.said, "Zud-04 cannot open its terminal, /dev/tty: Too many open files.\n");
}

}  // namespace
