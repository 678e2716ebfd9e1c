// Files of one-byte records: one host call per operation, nothing buffered.
#include "files/files.hpp"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "console/console.hpp"
#include "files/file_errors.hpp"
#include "files/host_calls.hpp"
#include "files/host_file.hpp"

namespace files {
namespace {

// A negative descriptor means host_file has already made the error pending; the file stays closed
// as let_go left it.
void take(RecordFile& file, int descriptor) {
    if (descriptor < 0) return;
    file.descriptor = descriptor;
    file.open = true;
}

// True when the file is open; otherwise the operation fails with 103.
bool is_open(const RecordFile& file) {
    // Only the flag is consulted, so a descriptor left over in a closed file is never used.
    if (!file.open) fail(file_not_open);
    return file.open;
}

}  // namespace

void bind(RecordFile& file, std::string_view name) { file.name = name; }

void open_existing(RecordFile& file) {
    host_file::let_go(file.descriptor, file.open);
    take(file, host_file::open_to_read(file.name, host_file::Links::followed));
}

void create(RecordFile& file) {
    host_file::let_go(file.descriptor, file.open);
    take(file, host_file::create(file.name));
}

std::int32_t size(RecordFile& file) {
    console::act_on_break();  // as before every host call (files/host_file.hpp)
    if (!is_open(file)) return 0;
    struct stat status {};
    if (host_calls::fstat(file.descriptor, status) != 0) {
        fail_with_host_error(errno);
        return 0;
    }
    // The size is capped rather than wrapped: a file of 2147483712 bytes reports 2147483647.
    return status.st_size > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(status.st_size);
}

void seek(RecordFile& file, std::int32_t position) {
    console::act_on_break();
    if (!is_open(file)) return;
    // The value goes through uint32_t first, so -1 becomes offset 4294967295 rather than a
    // negative offset that lseek would reject.
    const auto offset = static_cast<off_t>(static_cast<std::uint32_t>(position));
    if (host_calls::lseek(file.descriptor, offset, SEEK_SET) < 0) fail_with_host_error(errno);
}

void read_byte(RecordFile& file, std::uint8_t& byte) {
    // There is no explicit break check here, because read_some makes it before the host call.
    if (!is_open(file)) return;
    std::uint8_t got = 0;
    const ssize_t count = host_file::read_some(file.descriptor, &got, 1);
    // A count of 0 is the end of the file, which becomes short_read. A count of -1 already has its
    // host error pending, and in both cases `byte` is left unchanged.
    if (count == 0) fail(short_read);
    if (count == 1) byte = got;
}

void write_byte(RecordFile& file, std::uint8_t byte) {
    if (!is_open(file)) return;
    // A failed write (-1) already has its error pending from write_some; only a write of zero
    // bytes adds short_write.
    if (host_file::write_some(file.descriptor, &byte, 1) == 0) fail(short_write);
}

// Closing a file that is not open fails with 103 inside host_file::close.
void close(RecordFile& file) { host_file::close(file.descriptor, file.open); }

}  // namespace files
