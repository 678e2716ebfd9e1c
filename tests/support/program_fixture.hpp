#pragma once
// Runs each test in a fresh temporary directory holding a stand-in Zud-04.Exe whose tail is the
// real catalog, with a fresh scripted host.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "hosts/scripted/scripted_host.hpp"
#include "tools/scratch/scratch.hpp"

// When a whole run's main menu first waits for a key: the intro's seven-second pause, then the
// opening label's slide-in of 189 five-millisecond steps. For scheduling keys; assertions on the
// clock write their values out.
inline constexpr scripted::Micros menu_ready = scripted::ms(7000 + 189 * 5);

// The tail the build appends to Zud-04.Exe, as the content compiler wrote it.
std::string generated_tail();

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes Zud-04.Exe: `image_bytes` bytes of program image, then the real tail.
    void write_executable(std::size_t image_bytes = 4096);
    std::string read_file(const std::string& name) const;

    std::optional<scratch::Directory> scratch_directory;
    std::filesystem::path directory;
    std::filesystem::path previous_directory;
};
