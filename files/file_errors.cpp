#include "files/file_errors.hpp"

#include <cerrno>

#include "files/files.hpp"
#include "run_end/run_end.hpp"

namespace files {

// errno                          number  why
// ENOENT                         2       file not found
// ENOTDIR ENAMETOOLONG ELOOP     3       path not found: the name cannot be followed to a file
// EMFILE ENFILE                  4       too many open files
// EACCES EPERM EISDIR ETXTBSY    5       access denied: modes, a directory under the name, a
//   EEXIST                                running program's file, a name already taken
// EBADF                          6       invalid handle
// EINVAL                         12      invalid access code: the host refused the request
// ENOSPC EFBIG EDQUOT            101     the disk is full: a write stores fewer bytes than asked
// EROFS                          150     write-protected disk
// ENXIO ENODEV                   151     unknown unit
// ENOMEDIUM EBUSY                152     drive not ready
// ESPIPE EOVERFLOW               156     seek error
// EMEDIUMTYPE                    157     unknown media type
// EIO and anything else          162     general failure
std::uint8_t error_number(int host_error) {
    switch (host_error) {
        case ENOENT: return file_not_found;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return path_not_found;
        case EMFILE:
        case ENFILE: return too_many_open_files;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ETXTBSY:
        case EEXIST: return access_denied;
        case EBADF: return invalid_handle;
        case EINVAL: return invalid_access_code;
        case ENOSPC:
        case EFBIG:
        case EDQUOT: return short_write;
        case EROFS: return write_protected;
        case ENXIO:
        case ENODEV: return unknown_unit;
        case ENOMEDIUM:
        case EBUSY: return drive_not_ready;
        case ESPIPE:
        case EOVERFLOW: return seek_error;
        case EMEDIUMTYPE: return unknown_media;
        default: return general_failure;
    }
}

void fail(std::uint8_t number) { run_end::set_io_error(number); }

void fail_with_host_error(int host_error) { fail(error_number(host_error)); }

}  // namespace files
