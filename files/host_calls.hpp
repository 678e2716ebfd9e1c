#pragma once
// The few POSIX calls the file layer makes, with the retries and checks every caller needs.
// Each returns -1 with errno set when the host refuses.
#include <array>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include "base/short_string.hpp"

namespace files::host_calls {

// A bound name as the host takes it, NUL-terminated.
std::array<char, 256> host_name(const ShortString<255>& name);

// Opens a file; a directory under the name is refused with EISDIR, as it would be on the PC.
int open_file(const ShortString<255>& name, int flags, mode_t mode = 0);
ssize_t read_some(int descriptor, void* into, std::size_t bytes);
ssize_t write_some(int descriptor, const void* from, std::size_t bytes);

}  // namespace files::host_calls
