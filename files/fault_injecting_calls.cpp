// files/host_calls.hpp for the tests: the host's own calls, each of which a test can make fail
// (files/fault_injection.hpp).
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>

#include "files/fault_injection.hpp"
#include "files/host_calls.hpp"

namespace fault_injection {
namespace {

struct Armed {
    int error = 0;  // 0: nothing armed
    int skip = 0;   // calls still to go through before the first failure
    int left = 0;   // failures still to come; -1: without end
};

constexpr std::size_t call_kinds = static_cast<std::size_t>(Call::count);
std::array<Armed, call_kinds> armed{};
std::array<int, call_kinds> counted{};
std::size_t read_limit = 0;
std::size_t write_limit = 0;

// Counts the call; true (errno set) when it is to fail.
bool fails(Call call) {
    const auto kind = static_cast<std::size_t>(call);
    ++counted[kind];
    Armed& a = armed[kind];
    if (a.error == 0) return false;
    if (a.skip > 0) {
        --a.skip;
        return false;
    }
    const int error = a.error;
    if (a.left > 0 && --a.left == 0) a = Armed{};
    errno = error;
    return true;
}

}  // namespace

void fail(Call call, int error, int after, int times) {
    armed[static_cast<std::size_t>(call)] = Armed{error, after, times == 0 ? -1 : times};
}

void limit_reads(std::size_t bytes) { read_limit = bytes; }
void limit_writes(std::size_t bytes) { write_limit = bytes; }

int calls(Call call) { return counted[static_cast<std::size_t>(call)]; }

void clear() {
    armed = {};
    counted = {};
    read_limit = 0;
    write_limit = 0;
}

}  // namespace fault_injection

namespace files::host_calls {

using fault_injection::Call;
using fault_injection::fails;

int open(const char* name, int flags, mode_t mode) { return fails(Call::open) ? -1 : ::open(name, flags, mode); }

ssize_t read(int descriptor, void* into, std::size_t bytes) {
    if (fails(Call::read)) return -1;
    if (fault_injection::read_limit > 0 && bytes > fault_injection::read_limit) bytes = fault_injection::read_limit;
    return ::read(descriptor, into, bytes);
}

ssize_t write(int descriptor, const void* from, std::size_t bytes) {
    if (fails(Call::write)) return -1;
    if (fault_injection::write_limit > 0 && bytes > fault_injection::write_limit) bytes = fault_injection::write_limit;
    return ::write(descriptor, from, bytes);
}

off_t lseek(int descriptor, off_t offset, int whence) {
    return fails(Call::lseek) ? -1 : ::lseek(descriptor, offset, whence);
}

// A failed close still lets the descriptor go, as the host's does.
int close(int descriptor) {
    if (fails(Call::close)) {
        const int error = errno;
        ::close(descriptor);
        errno = error;
        return -1;
    }
    return ::close(descriptor);
}

int fstat(int descriptor, struct stat& status) { return fails(Call::fstat) ? -1 : ::fstat(descriptor, &status); }
int lstat(const char* name, struct stat& status) { return fails(Call::lstat) ? -1 : ::lstat(name, &status); }
int may_write(const char* name) { return fails(Call::may_write) ? -1 : ::faccessat(AT_FDCWD, name, W_OK, AT_EACCESS); }
int unlink(const char* name) { return fails(Call::unlink) ? -1 : ::unlink(name); }
int fsync(int descriptor) { return fails(Call::fsync) ? -1 : ::fsync(descriptor); }
int rename(const char* from, const char* to) { return fails(Call::rename) ? -1 : ::rename(from, to); }

}  // namespace files::host_calls
