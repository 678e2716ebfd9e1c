#pragma once
// Scratch space for the programs around the reader (the tests, the picture renderer, the benches
// and the fuzzers): a fresh temporary directory that goes with everything in it, and a stand-in
// Zud-04.Exe, a program image of filler bytes followed by a catalog tail.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace scratch {

class Directory {
public:
    // Makes `root`/`stem`-XXXXXX; throws std::runtime_error when it cannot.
    explicit Directory(std::string_view stem,
                       const std::filesystem::path& root = std::filesystem::temp_directory_path()) {
        std::string pattern = (root / (std::string(stem) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a directory like " + pattern);
        path_ = pattern;
    }
    ~Directory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Writes `file` as a stand-in executable: `image_bytes` filler bytes where the program would be,
// then `tail`. False when the file could not be written whole.
inline bool write_stand_in_executable(const std::filesystem::path& file, std::string_view tail,
                                      std::size_t image_bytes = 4096) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << std::string(image_bytes, '\x90') << tail;
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace scratch
