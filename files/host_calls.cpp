/*
 * Copies a bound name into a NUL-terminated array and opens it with close-on-exec. The open is
 * retried while a signal interrupts it, and a directory under the name is turned into a failure
 * with errno set to EISDIR. Reads and writes are single calls, also retried on EINTR. The result
 * or errno of each call is returned unchanged.
 */
#include "files/host_calls.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files::host_calls {

std::array<char, 256> host_name(const ShortString<255>& name) {
    // The array is zero-filled and has one byte more than the largest name, so the byte after the
    // name is always the terminating NUL.
    std::array<char, 256> text{};
    for (std::size_t i = 0; i < name.size(); ++i) text[i] = name.chars[i];
    return text;
}

int open_file(const ShortString<255>& name, int flags, mode_t mode) {
    const auto text = host_name(name);
    int descriptor = -1;
    do {
        descriptor = ::open(text.data(), flags | O_CLOEXEC, mode);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return -1;
    // The type is checked after the open, on the descriptor itself, so nothing can swap the name
    // between the check and the open.
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(descriptor);
        // The close above may change errno, so EISDIR is set only after it.
        errno = EISDIR;
        return -1;
    }
    return descriptor;
}

// A result of 0 is returned as it is, and the caller decides what a short count means.
ssize_t read_some(int descriptor, void* into, std::size_t bytes) {
    ssize_t got = 0;
    do {
        got = ::read(descriptor, into, bytes);
    } while (got < 0 && errno == EINTR);
    return got;
}

ssize_t write_some(int descriptor, const void* from, std::size_t bytes) {
    ssize_t put = 0;
    do {
        put = ::write(descriptor, from, bytes);
    } while (put < 0 && errno == EINTR);
    return put;
}

}  // namespace files::host_calls
