#include "tests/support/program_fixture.hpp"

#include <fstream>
#include <sstream>

#include "hosts/scripted/scripted_host.hpp"

std::string generated_tail() {
    // A missing tail.bin reads as an empty string, which write_executable asserts against.
    std::ifstream in(std::string(ZUD_GENERATED_DIR) + "/tail.bin", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void ProgramFixture::SetUp() {
    previous_directory = std::filesystem::current_path();
    scratch_directory.emplace("zud-test");
    directory = scratch_directory->path();
    // read_file still goes through `directory`, so it works even after the working directory
    // changes.
    std::filesystem::current_path(directory);
    scripted::reset();
    write_executable();
}

void ProgramFixture::TearDown() {
    std::filesystem::current_path(previous_directory);
    scratch_directory.reset();
}

void ProgramFixture::write_executable(std::size_t image_bytes) {
    const std::string tail = generated_tail();
    ASSERT_FALSE(tail.empty()) << "the generated tail.bin is missing";
    ASSERT_TRUE(scratch::write_stand_in_executable("Zud-04.Exe", tail, image_bytes));
}

std::string ProgramFixture::read_file(const std::string& name) const {
    std::ifstream in(directory / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
