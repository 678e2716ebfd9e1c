#include "tests/support/program_fixture.hpp"

#include <fstream>
#include <sstream>

#include "console/scripted/scripted_host.hpp"

namespace {

// The tail the build appends to Zud-04.Exe, as the content compiler wrote it.
std::string tail_bytes() {
    std::ifstream in(std::string(ZUD_GENERATED_DIR) + "/tail.bin", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

void ProgramFixture::SetUp() {
    previous_directory = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "zud-test-XXXXXX").string();
    directory = ::mkdtemp(pattern.data());
    std::filesystem::current_path(directory);
    scripted::reset();
    write_executable();
}

void ProgramFixture::TearDown() {
    std::filesystem::current_path(previous_directory);
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
}

void ProgramFixture::write_executable(std::size_t image_bytes) {
    const std::string tail = tail_bytes();
    ASSERT_FALSE(tail.empty()) << "the generated tail.bin is missing";
    std::ofstream out("Zud-04.Exe", std::ios::binary | std::ios::trunc);
    out << std::string(image_bytes, '\x90') << tail;
}

std::string ProgramFixture::read_file(const std::string& name) const {
    std::ifstream in(directory / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
