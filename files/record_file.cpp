// Files of one-byte records: one host call per operation, nothing buffered.
#include "files/files.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_errors.hpp"
#include "files/host_calls.hpp"

namespace files {
namespace {

// Opening a file that is open closes it first, without a word about how that went.
void let_go(RecordFile& file) {
    if (file.open) ::close(file.descriptor);
    file.open = false;
    file.descriptor = -1;
}

void take(RecordFile& file, int descriptor) {
    if (descriptor < 0) {
        fail_with_host_error(errno);
        return;
    }
    file.descriptor = descriptor;
    file.open = true;
}

// True when the file is open; otherwise the operation fails with 103.
bool is_open(const RecordFile& file) {
    if (!file.open) fail(file_not_open);
    return file.open;
}

}  // namespace

void bind(RecordFile& file, std::string_view name) { file.name = name; }

void open_existing(RecordFile& file) {
    let_go(file);
    take(file, host_calls::open_file(file.name, O_RDONLY));
}

void create(RecordFile& file) {
    let_go(file);
    // A link planted under the name would send the write to its target: the link goes, and the
    // open below refuses to follow one planted again in between.
    const auto name = host_calls::host_name(file.name);
    struct stat status {};
    if (::lstat(name.data(), &status) == 0 && S_ISLNK(status.st_mode) && ::unlink(name.data()) != 0) {
        fail_with_host_error(errno);
        return;
    }
    take(file, host_calls::open_file(file.name, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666));
}

std::int32_t size(RecordFile& file) {
    if (!is_open(file)) return 0;
    struct stat status {};
    if (::fstat(file.descriptor, &status) != 0) {
        fail_with_host_error(errno);
        return 0;
    }
    return status.st_size > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(status.st_size);
}

void seek(RecordFile& file, std::int32_t position) {
    if (!is_open(file)) return;
    const auto offset = static_cast<off_t>(static_cast<std::uint32_t>(position));
    if (::lseek(file.descriptor, offset, SEEK_SET) < 0) fail_with_host_error(errno);
}

void read_byte(RecordFile& file, std::uint8_t& byte) {
    if (!is_open(file)) return;
    std::uint8_t got = 0;
    const ssize_t count = host_calls::read_some(file.descriptor, &got, 1);
    if (count < 0) {
        fail_with_host_error(errno);
    } else if (count == 0) {
        fail(short_read);
    } else {
        byte = got;
    }
}

void write_byte(RecordFile& file, std::uint8_t byte) {
    if (!is_open(file)) return;
    const ssize_t count = host_calls::write_some(file.descriptor, &byte, 1);
    if (count < 0) {
        fail_with_host_error(errno);
    } else if (count == 0) {
        fail(short_write);
    }
}

void close(RecordFile& file) {
    if (!is_open(file)) return;
    // The descriptor is gone whatever close says, so the file counts as closed either way.
    const int result = ::close(file.descriptor);
    const int error = errno;
    file.open = false;
    file.descriptor = -1;
    if (result != 0) fail_with_host_error(error);
}

}  // namespace files
