#pragma once
// The system calls the file layer makes, and those the tools make to replace a source file
// whole (tools/whole_file/), and nothing else: each is the POSIX call of the same name, one for
// one, returning -1 with errno set when the host refuses. The retries, the checks and the
// system's error numbers live above, in the file layer and the tools.
//
// Two implementations, chosen at link time as console/host.hpp's are: files/posix_calls.cpp,
// the host's own calls, linked into the programs, the benches and the fuzzers; and
// files/fault_injecting_calls.cpp, which the tests link to make any call fail as a disk or a
// kernel would (files/fault_injection.hpp).
#include <cstddef>
#include <sys/stat.h>
#include <sys/types.h>

namespace files::host_calls {

int open(const char* name, int flags, mode_t mode);
ssize_t read(int descriptor, void* into, std::size_t bytes);
ssize_t write(int descriptor, const void* from, std::size_t bytes);
off_t lseek(int descriptor, off_t offset, int whence);
int close(int descriptor);
int fstat(int descriptor, struct stat& status);
int lstat(const char* name, struct stat& status);
// faccessat(AT_FDCWD, name, W_OK, AT_EACCESS): may this user write the file?
int may_write(const char* name);
int unlink(const char* name);
int fsync(int descriptor);
int rename(const char* from, const char* to);

}  // namespace files::host_calls
