// One libFuzzer target; the build compiles this file once per entry, naming it in ZUD_FUZZ_ENTRY.
// Every input is run in a private temporary directory; between inputs the target is back in the
// directory it was started from, where libFuzzer keeps its corpus and artifacts by relative path.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_entries.hpp"

namespace {

std::string work_directory;
int work_descriptor = -1;
int start_descriptor = -1;

void remove_work_directory() {
    std::error_code ignored;
    std::filesystem::remove_all(work_directory, ignored);
}

// Memory-backed when the machine has it: every input is a file written and read again.
std::filesystem::path temporary_root() {
    std::error_code ignored;
    if (std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm", ignored)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (temporary_root() / "zud-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr || (work_descriptor = ::open(pattern.c_str(), O_RDONLY)) < 0 ||
        (start_descriptor = ::open(".", O_RDONLY)) < 0) {
        std::perror("zud fuzz: no temporary directory");
        std::abort();
    }
    work_directory = pattern;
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
