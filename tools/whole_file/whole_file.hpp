#pragma once
// Files the tools read from a user or write into the magazine's sources, handled so that no
// input can hold them captive and no failure can cost a byte of what was there.
//
// A file is replaced whole: the new bytes go into a new file beside it (same directory, so the
// rename stays within one file system), which is synced and only then renamed over the old one;
// the directory is synced after. Should anything fail before the rename (a full disk, a write
// error, a quota), the old file stands byte for byte and the new one is removed.
//
// A file is read bounded: it is opened without blocking and taken only if it is a regular file
// (a directory, FIFO, device or socket is refused before a byte is read), and no more than
// `bound` bytes are taken, so that memory and time stay small whatever the file is.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace whole_file {

// Replaces (or creates) the file at `path` with `bytes`. A link is followed: the file it leads to
// is replaced, the link stays. The new file keeps the old one's permission bits. Empty when done;
// otherwise why not, as "PATH: cannot be written: REASON", with the old file untouched.
std::string replace(const std::filesystem::path& path, std::string_view bytes);

struct Bounded {
    std::vector<std::uint8_t> bytes;  // the whole file, when it is no larger than the bound
    std::string problem;              // empty: read whole; otherwise "cannot be read: ...", "not a regular file"
    bool past_bound = false;          // the file goes on past the bound (at byte `bound`); nothing kept
};

// Reads the regular file at `path` (a link to one is followed), at most `bound` bytes of it.
Bounded read_bounded(const std::filesystem::path& path, std::size_t bound);

}  // namespace whole_file
