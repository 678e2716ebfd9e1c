#include "files/host_file.hpp"

#include <fcntl.h>

#include <cerrno>

#include "console/console.hpp"
#include "files/file_errors.hpp"
#include "files/files.hpp"
#include "files/host_calls.hpp"

namespace files::host_file {
namespace {

// Before each call, as DOS before each of its own: a Ctrl+Break ends the run here.
void look_for_break() { console::act_on_break(); }

// The PC's read-only attribute binds every user, root too, whom the host lets write anything:
// a file without a single write bit is read-only, and so is one the host does not let this user
// write.
bool read_only(const char* name, const struct stat& status) {
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return host_calls::may_write(name) != 0 && errno == EACCES;
}

// True for a regular file; otherwise the descriptor is let go and 5 is pending.
bool is_regular(int descriptor) {
    struct stat status {};
    if (host_calls::fstat(descriptor, status) != 0) {
        const int error = errno;
        host_calls::close(descriptor);
        fail_with_host_error(error);
        return false;
    }
    if (S_ISREG(status.st_mode)) return true;
    host_calls::close(descriptor);
    fail(access_denied);
    return false;
}

int open_regular(const char* name, int flags, mode_t mode) {
    int descriptor = -1;
    do {
        descriptor = host_calls::open(name, flags | O_NONBLOCK | O_CLOEXEC, mode);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        const int error = errno;
        // A link where links are refused is a name that holds no usable file, like a pipe.
        struct stat status {};
        const bool link = error == ELOOP && (flags & O_NOFOLLOW) != 0 && host_calls::lstat(name, status) == 0 &&
                          S_ISLNK(status.st_mode);
        if (link) {
            fail(access_denied);
        } else {
            fail_with_host_error(error);
        }
        return -1;
    }
    return is_regular(descriptor) ? descriptor : -1;
}

}  // namespace

std::array<char, 256> host_name(const ShortString<255>& name) {
    std::array<char, 256> text{};
    for (std::size_t i = 0; i < name.size(); ++i) text[i] = name.chars[i];
    return text;
}

int open_to_read(const ShortString<255>& name, Links links) {
    look_for_break();
    const int no_follow = links == Links::refused ? O_NOFOLLOW : 0;
    return open_regular(host_name(name).data(), O_RDONLY | no_follow, 0);
}

int create(const ShortString<255>& name) {
    look_for_break();
    const auto text = host_name(name);
    struct stat status {};
    if (host_calls::lstat(text.data(), status) == 0) {
        const bool regular = S_ISREG(status.st_mode);
        if (regular && read_only(text.data(), status)) {
            fail(access_denied);
            return -1;
        }
        if (!regular && !S_ISLNK(status.st_mode)) {
            fail(access_denied);  // a directory, a pipe, a device, a socket
            return -1;
        }
        // A symbolic link would send the writes to its target and a hard link to the file it
        // shares: the name goes, and the open below refuses a link planted again in between.
        const bool shared = S_ISLNK(status.st_mode) || (regular && status.st_nlink > 1);
        if (shared && host_calls::unlink(text.data()) != 0) {
            fail_with_host_error(errno);
            return -1;
        }
    }
    return open_regular(text.data(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
}

ssize_t read_some(int descriptor, void* into, std::size_t bytes) {
    look_for_break();
    ssize_t got = 0;
    do {
        got = host_calls::read(descriptor, into, bytes);
    } while (got < 0 && errno == EINTR);
    if (got < 0) fail_with_host_error(errno);
    return got;
}

ssize_t write_some(int descriptor, const void* from, std::size_t bytes) {
    look_for_break();
    ssize_t put = 0;
    do {
        put = host_calls::write(descriptor, from, bytes);
    } while (put < 0 && errno == EINTR);
    if (put < 0) fail_with_host_error(errno);
    return put;
}

void let_go(int& descriptor, bool& open) {
    if (open) host_calls::close(descriptor);
    open = false;
    descriptor = -1;
}

void close(int& descriptor, bool& open) {
    look_for_break();
    if (!open) {
        fail(file_not_open);
        return;
    }
    // The descriptor is gone whatever close says, so the file counts as closed either way.
    const int result = host_calls::close(descriptor);
    const int error = errno;
    open = false;
    descriptor = -1;
    if (result != 0) fail_with_host_error(error);
}

void erase(const ShortString<255>& name) {
    look_for_break();
    const auto text = host_name(name);
    struct stat status {};
    if (host_calls::lstat(text.data(), status) == 0 && S_ISREG(status.st_mode) && read_only(text.data(), status)) {
        fail(access_denied);
        return;
    }
    if (host_calls::unlink(text.data()) != 0) fail_with_host_error(errno);
}

}  // namespace files::host_file
