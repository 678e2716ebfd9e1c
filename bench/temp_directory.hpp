#pragma once
// A fresh directory under the system's temporary one, removed with everything in it at the end.
#include <filesystem>

namespace bench {

struct TempDirectory {
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    std::filesystem::path path;
};

}  // namespace bench
