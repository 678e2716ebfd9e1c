#pragma once
// What record files and text files do alike with the host (files/host_calls.hpp): open, read,
// write, close and delete, with the retries, the checks and the failures as the system's error
// numbers. Every operation first acts on a Ctrl+Break the user gave, as DOS notices one during
// its own calls, so that no file can hold the user.
//
// The system's files are regular files. A name that holds anything else (a directory, a pipe, a
// device, a socket) is refused with 5, access denied, and never opened in a way that could
// block: every open is non-blocking and the file's type is checked once it is open.
#include <array>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include "base/short_string.hpp"

namespace files::host_file {

// A bound name as the host takes it, NUL-terminated.
std::array<char, 256> host_name(const ShortString<255>& name);

// Whether a symbolic link under the name is followed to the file it names.
enum class Links : std::uint8_t { followed, refused };

// Opens an existing file read-only; the descriptor, or -1 with the error pending.
int open_to_read(const ShortString<255>& name, Links links);

// Creates the file anew, empty, open to read and write; the descriptor, or -1 with the error
// pending. A read-only file is left as it is (5). A symbolic link or a hard link under the name
// is not written through: the name is replaced and the file it shared stays untouched.
int create(const ShortString<255>& name);

// One read or write of up to `bytes`; the count, or -1 with the error pending.
ssize_t read_some(int descriptor, void* into, std::size_t bytes);
ssize_t write_some(int descriptor, const void* from, std::size_t bytes);

// Lets an open file's descriptor go without a word (opening a file that is open closes it).
void let_go(int& descriptor, bool& open);
// Closes the file: 103 when it is not open, the host's error when the close fails. The file
// counts as closed either way.
void close(int& descriptor, bool& open);

// Deletes the name; a read-only file is not deleted (5), whatever its directory allows.
void erase(const ShortString<255>& name);

}  // namespace files::host_file
