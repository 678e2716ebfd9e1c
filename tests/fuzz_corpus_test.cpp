// The fuzz targets' committed corpus, replayed through the same entries the fuzz targets run: the
// seeds from the shipped catalog and the edge cases, and every input that once crashed a target.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_entries.hpp"
#include "tests/support/program_fixture.hpp"

namespace fuzz_entry {
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }
}  // namespace fuzz_entry

namespace {

namespace fs = std::filesystem;

class FuzzCorpus : public ProgramFixture, public ::testing::WithParamInterface<fuzz_entry::Target> {};

std::vector<std::uint8_t> bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_P(FuzzCorpus, EveryKeptInputKeepsToTheRules) {
    const fs::path folder = fs::path(ZUD_FUZZ_CORPUS) / GetParam().name;
    std::vector<fs::path> inputs;
    for (const auto& item : fs::directory_iterator(folder)) inputs.push_back(item.path());
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty()) << "no corpus in " << folder;
    for (const fs::path& input : inputs) {
        const std::vector<std::uint8_t> bytes = bytes_of(input);
        EXPECT_EQ(GetParam().run(bytes), "") << input.filename();
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(fuzz_entry::targets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
