#pragma once
// The system's error numbers: the one table of every number a run can end with, and of the file
// errors that the file layer leaves pending (files/file_errors.cpp tells which host error becomes
// which number).
#include <cstdint>

namespace run_end::errors {

// File errors, as the file layer leaves them pending.
inline constexpr std::uint8_t file_not_found = 2;
inline constexpr std::uint8_t path_not_found = 3;
inline constexpr std::uint8_t too_many_open_files = 4;
inline constexpr std::uint8_t access_denied = 5;
inline constexpr std::uint8_t invalid_handle = 6;
inline constexpr std::uint8_t invalid_access_code = 12;
inline constexpr std::uint8_t short_read = 100;
inline constexpr std::uint8_t short_write = 101;
inline constexpr std::uint8_t file_not_open = 103;
inline constexpr std::uint8_t malformed_number = 106;

// The disk faults: 150 plus the fault's code.
inline constexpr std::uint8_t write_protected = 150;
inline constexpr std::uint8_t unknown_unit = 151;
inline constexpr std::uint8_t drive_not_ready = 152;
inline constexpr std::uint8_t seek_error = 156;
inline constexpr std::uint8_t unknown_media = 157;
inline constexpr std::uint8_t general_failure = 162;

// Arithmetic: whoever divides checks the divisor and raises this.
inline constexpr std::uint8_t division_by_zero = 200;

// Not an error number but the exit code of a run ended by Ctrl+Break.
inline constexpr std::uint8_t break_exit_code = 255;

}  // namespace run_end::errors
