#pragma once
// How a failed host file call becomes one of the system's error numbers.
#include <cstdint>

namespace files {

// The disk faults: 150 plus the fault's code.
inline constexpr std::uint8_t write_protected = 150;
inline constexpr std::uint8_t unknown_unit = 151;
inline constexpr std::uint8_t drive_not_ready = 152;
inline constexpr std::uint8_t seek_error = 156;
inline constexpr std::uint8_t unknown_media = 157;
inline constexpr std::uint8_t general_failure = 162;

// The error number for an errno value from a failed open, create, read, write, seek, size,
// close or delete.
std::uint8_t error_number(int host_error);

// Makes `number` the pending file error.
void fail(std::uint8_t number);
// Makes the error number of the host's errno value the pending file error.
void fail_with_host_error(int host_error);

}  // namespace files
