// One libFuzzer target; the build compiles this file once per entry, naming it in ZUD_FUZZ_ENTRY.
// Every input is run in a private temporary directory; between inputs the target is back in the
// directory it was started from, where libFuzzer keeps its corpus and artifacts by relative path.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "fuzz/fuzz_entries.hpp"
#include "tools/scratch/scratch.hpp"

namespace {

std::optional<scratch::Directory> work_directory;
int work_descriptor = -1;
int start_descriptor = -1;

void remove_work_directory() { work_directory.reset(); }

// Memory-backed when the machine has it: every input is a file written and read again.
std::filesystem::path temporary_root() {
    std::error_code ignored;
    if (std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm", ignored)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    try {
        work_directory.emplace("zud-fuzz", temporary_root());
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "zud fuzz: %s\n", error.what());
        std::abort();
    }
    if ((work_descriptor = ::open(work_directory->path().c_str(), O_RDONLY)) < 0 ||
        (start_descriptor = ::open(".", O_RDONLY)) < 0) {
        std::perror("zud fuzz: no temporary directory");
        std::abort();
    }
    std::atexit(remove_work_directory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (::fchdir(work_descriptor) != 0) std::abort();
    const std::string fault = fuzz_entry::ZUD_FUZZ_ENTRY(fuzz_entry::Input(data, size));
    if (::fchdir(start_descriptor) != 0) std::abort();
    if (!fault.empty()) {
        std::fprintf(stderr, "zud fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
