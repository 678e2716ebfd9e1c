#pragma once
// The tests' hold on files/host_calls.hpp (files/fault_injecting_calls.cpp): every call goes to
// the host as in the program, unless a fault is armed for it. Then the call fails with the
// armed errno without reaching the host, or a read gives fewer bytes than asked, as a failing
// disk, a full one, a read-only one or a slow pipe would. Calls are counted, so a test can see
// that nothing reached the host.
#include <cstdint>

namespace fault_injection {

enum class Call : std::uint8_t {
    open,
    read,
    write,
    lseek,
    close,
    fstat,
    lstat,
    may_write,
    unlink,
    fsync,
    rename,
    count
};

// From the `after`-th next call of `call` on (0: the very next), `times` calls fail with
// `error` (times 0: every call from there on).
void fail(Call call, int error, int after = 0, int times = 1);

// Every read from now on gives at most `bytes` bytes (0: no limit); 0 bytes is the end of a file.
void limit_reads(std::size_t bytes);

// Every write from now on takes at most `bytes` bytes (0: no limit), as a disk that is filling
// takes what still fits before it refuses with ENOSPC.
void limit_writes(std::size_t bytes);

// How many calls of `call` reached this seam since the last clear, failed ones included.
int calls(Call call);

// No fault armed, no limit, every count 0.
void clear();

}  // namespace fault_injection
