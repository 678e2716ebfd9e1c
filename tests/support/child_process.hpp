#pragma once
// Runs part of a test in a forked child, for what must not touch the test process itself: a user
// without privileges, a file-size limit. The child's exit code and a text it leaves come back.
#include <functional>
#include <string>

namespace child {

struct Outcome {
    int exit_code = -1;  // -N when the child died of signal N
    std::string said;    // what the child put in its own Outcome::said
};

// Forks; the child runs `body` on an Outcome of its own, hands `said` back and ends with
// `exit_code`, skipping every exit handler of the test process.
Outcome run(const std::function<void(Outcome&)>& body);

// In the child: drops to user and group nobody (65534), so that file modes count as they do for
// a user. A test process that is not privileged in the first place stays as it is.
void become_unprivileged();

// Lets every user into a directory (the temporary ones are private to their maker).
void open_to_everyone(const std::string& directory);

}  // namespace child
