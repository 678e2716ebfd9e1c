#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/host_calls.hpp"
#include "tools/whole_file/whole_file.hpp"

namespace whole_file {
namespace {

namespace fs = std::filesystem;
namespace calls = files::host_calls;

std::string reason(int error) { return std::strerror(error); }

// A name beside `target` that no other file has: hidden, and not ending in the target's own
// extension, so that nothing that looks for the sources by name takes it for one.
int create_beside(const fs::path& target, mode_t mode, fs::path& created) {
    for (int attempt = 0;; ++attempt) {
        created = target.parent_path() / ("." + target.filename().string() + ".new-" + std::to_string(::getpid()) +
                                          "-" + std::to_string(attempt));
        const int descriptor = calls::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (descriptor >= 0 || errno != EEXIST || attempt == 100) return descriptor;
    }
}

bool write_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = calls::write(descriptor, bytes.data(), bytes.size());
        if (put > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(put));
        } else if (put == 0) {
            errno = ENOSPC;  // a write that takes nothing and says nothing: the disk has no room
            return false;
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// The rename is in the directory's own data: synced, it outlives a power cut too. Some file
// systems refuse to sync a directory; the file is in place by then either way.
void sync_directory(const fs::path& directory) {
    const int descriptor = calls::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (descriptor < 0) return;
    (void)calls::fsync(descriptor);
    (void)calls::close(descriptor);
}

}  // namespace

std::string replace(const fs::path& path, std::string_view bytes) {
    const std::string name = path.string();
    fs::path target = path;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        std::error_code error;
        target = fs::canonical(path, error);
        if (error) return name + ": cannot be written: " + error.message();
    }
    mode_t mode = 0644;
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) return name + ": cannot be written: not a regular file";
        mode = old.st_mode & 07777;
    } else if (errno != ENOENT) {
        return name + ": cannot be written: " + reason(errno);
    }

    fs::path created;
    const int descriptor = create_beside(target, mode, created);
    if (descriptor < 0) return name + ": cannot be written: " + reason(errno);
    // The creation mode went through the umask; the old file's bits are what the user chose. Its
    // owner stays too where this user may give the file away (root editing a user's sources).
    if (old.st_mode != 0 && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        (void)::fchown(descriptor, old.st_uid, old.st_gid);
    }
    bool done = write_all(descriptor, bytes) && (old.st_mode == 0 || ::fchmod(descriptor, mode) == 0) &&
                calls::fsync(descriptor) == 0;
    int failure = done ? 0 : errno;
    // Some file systems (NFS) report a failed write only at the close.
    if (calls::close(descriptor) != 0 && done) {
        done = false;
        failure = errno;
    }
    if (done && calls::rename(created.c_str(), target.c_str()) != 0) {
        done = false;
        failure = errno;
    }
    if (!done) {
        (void)calls::unlink(created.c_str());
        return name + ": cannot be written: " + reason(failure);
    }
    sync_directory(target.parent_path().empty() ? fs::path(".") : target.parent_path());
    return {};
}

}  // namespace whole_file
