/*
 * Runs a test body in a forked child and hands back what it left. The child writes its
 * Outcome::said text into a pipe and ends with _exit on its exit_code. The parent reads the pipe
 * to end of file, then waits for the child and turns the wait status into an exit code or a
 * negative signal number. become_unprivileged and open_to_everyone are meant to be called inside
 * such a body.
 */
#include "tests/support/child_process.hpp"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace child {

Outcome run(const std::function<void(Outcome&)>& body) {
    std::array<int, 2> pipe_ends{};
    // A failed pipe or fork gives back the default Outcome: exit_code -1 and nothing said.
    if (::pipe(pipe_ends.data()) != 0) return {};
    const pid_t pid = ::fork();
    if (pid < 0) return {};
    if (pid == 0) {
        ::close(pipe_ends[0]);
        Outcome outcome;
        body(outcome);
        const char* from = outcome.said.data();
        for (std::size_t left = outcome.said.size(); left > 0;) {
            const ssize_t put = ::write(pipe_ends[1], from, left);
            if (put <= 0) break;
            from += put;
            left -= static_cast<std::size_t>(put);
        }
        ::_exit(outcome.exit_code);
    }
    ::close(pipe_ends[1]);
    Outcome outcome;
    std::array<char, 512> chunk{};
    // End of file comes only once every write end is closed, so the parent closed its own copy
    // first. The pipe is drained before waitpid, so a child saying more than a pipe buffer holds
    // never blocks.
    for (ssize_t got = ::read(pipe_ends[0], chunk.data(), chunk.size()); got > 0;
         got = ::read(pipe_ends[0], chunk.data(), chunk.size())) {
        outcome.said.append(chunk.data(), static_cast<std::size_t>(got));
    }
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by signal 9 gives -9.
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return outcome;
}

void become_unprivileged() {
    if (::geteuid() != 0) return;
    constexpr gid_t nobody_group = 65534;
    constexpr uid_t nobody = 65534;
    // The supplementary groups and the group are dropped first, because after setuid to nobody the
    // process may no longer change them.
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody_group) != 0 || ::setuid(nobody) != 0) {
        ::_exit(250);  // an exit code no file operation gives
    }
}

void open_to_everyone(const std::string& directory) { ::chmod(directory.c_str(), 0777); }

}  // namespace child
