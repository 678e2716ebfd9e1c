#pragma once
// How a failed host file call becomes one of the system's error numbers.
#include <cstdint>

namespace files {

// The error number for an errno value from a failed open, create, read, write, seek, size,
// close or delete.
std::uint8_t error_number(int host_error);

// Makes `number` the pending file error.
void fail(std::uint8_t number);
// Makes the error number of the host's errno value the pending file error.
void fail_with_host_error(int host_error);

}  // namespace files
