#pragma once
// Runs each test in a fresh temporary directory holding a stand-in Zud-04.Exe whose tail is the
// real catalog, with a fresh scripted host.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes Zud-04.Exe: `image_bytes` bytes of program image, then the real tail.
    void write_executable(std::size_t image_bytes = 4096);
    std::string read_file(const std::string& name) const;

    std::filesystem::path directory;
    std::filesystem::path previous_directory;
};
