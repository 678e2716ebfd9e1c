/*
 * Creates a uniquely named directory under the system temporary directory and removes it with its
 * contents on destruction. Copying is deleted, so only one object removes it.
 */
#include "bench/temp_directory.hpp"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace bench {

TempDirectory::TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zud-bench-XXXXXX").string();
    // mkdtemp overwrites the X's in the buffer in place, so pattern holds the created name
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDirectory::~TempDirectory() {
    // Removal errors are discarded, so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace bench
