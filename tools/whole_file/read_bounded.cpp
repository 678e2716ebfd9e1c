#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/host_calls.hpp"
#include "tools/whole_file/whole_file.hpp"

namespace whole_file {
namespace {

namespace calls = files::host_calls;

Bounded problem(const std::string& what) {
    Bounded refused;
    refused.problem = what;
    return refused;
}

}  // namespace

Bounded read_bounded(const std::filesystem::path& path, std::size_t bound) {
    // Looked at before it is opened, so that a device is never opened at all (opening some does
    // something: a tape rewinds, a modem line rises); looked at again once open, in case the name
    // was given to something else in between.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return problem(std::string("cannot be read: ") + std::strerror(errno));
    if (!S_ISREG(status.st_mode)) return problem("not a regular file");
    // Without blocking: a FIFO put in its place meanwhile would otherwise wait for a writer.
    const int descriptor = calls::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (descriptor < 0) return problem(std::string("cannot be read: ") + std::strerror(errno));
    if (calls::fstat(descriptor, status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = errno;
        (void)calls::close(descriptor);
        return problem(S_ISREG(status.st_mode) ? std::string("cannot be read: ") + std::strerror(error)
                                               : "not a regular file");
    }
    // One byte past the bound tells a file that ends there from one that goes on. Room for what
    // the file's size says, one byte more to see its end, and more should it grow meanwhile.
    const std::size_t most = bound + 1;
    const auto size = static_cast<std::size_t>(status.st_size);
    Bounded read;
    read.bytes.resize(std::min(most, size + 1));
    std::size_t got = 0;
    while (got < most) {
        if (got == read.bytes.size()) read.bytes.resize(std::min(most, read.bytes.size() * 2));
        const ssize_t n = calls::read(descriptor, read.bytes.data() + got, read.bytes.size() - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int error = errno;
            (void)calls::close(descriptor);
            return problem(std::string("cannot be read: ") + std::strerror(error));
        }
    }
    (void)calls::close(descriptor);
    if (got > bound) {
        read.bytes.clear();
        read.bytes.shrink_to_fit();
        read.past_bound = true;
        return read;
    }
    read.bytes.resize(got);
    return read;
}

}  // namespace whole_file
