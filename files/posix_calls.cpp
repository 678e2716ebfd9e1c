// files/host_calls.hpp for the programs: the host's own calls.
#include "files/host_calls.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace files::host_calls {

// The flags are passed through as given; O_CLOEXEC, O_NONBLOCK and O_NOFOLLOW come from the file
// layer.
int open(const char* name, int flags, mode_t mode) { return ::open(name, flags, mode); }
ssize_t read(int descriptor, void* into, std::size_t bytes) { return ::read(descriptor, into, bytes); }
ssize_t write(int descriptor, const void* from, std::size_t bytes) { return ::write(descriptor, from, bytes); }
off_t lseek(int descriptor, off_t offset, int whence) { return ::lseek(descriptor, offset, whence); }
int close(int descriptor) { return ::close(descriptor); }
// The reference parameters become the pointers POSIX expects, so callers never pass a null status.
int fstat(int descriptor, struct stat& status) { return ::fstat(descriptor, &status); }
int lstat(const char* name, struct stat& status) { return ::lstat(name, &status); }
// AT_EACCESS makes the check use the effective user and group. The call returns 0 when writing is
// allowed and -1 with errno otherwise.
int may_write(const char* name) { return ::faccessat(AT_FDCWD, name, W_OK, AT_EACCESS); }
int unlink(const char* name) { return ::unlink(name); }
int fsync(int descriptor) { return ::fsync(descriptor); }
// Under POSIX, rename replaces an existing `to` in one step.
int rename(const char* from, const char* to) { return ::rename(from, to); }

}  // namespace files::host_calls
