// The tools' file handling (tools/whole_file/): a source replaced whole or not at all, whatever
// call fails and however far the new bytes got, and a file read no further than its bound.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "files/fault_injection.hpp"
#include "tools/scratch/scratch.hpp"
#include "tools/whole_file/whole_file.hpp"

namespace {

namespace fs = std::filesystem;
using fault_injection::Call;

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::set<std::string> names_in(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
    return names;
}

class WholeFile : public ::testing::Test {
protected:
    void SetUp() override { fault_injection::clear(); }
    void TearDown() override { fault_injection::clear(); }
    scratch::Directory directory{"zud-whole-file"};
    fs::path source = directory.path() / "unit2.txt";
};

// A source of some size, so that a disk filling up can stop the new one part of the way.
const std::string old_text = [] {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "|the old row " + std::to_string(i) + " ░▒▓█\n";
    return text;
}();
const std::string new_text = "# imported\n" + old_text + old_text;

TEST_F(WholeFile, EveryFailureBeforeTheRenameLeavesTheOldFileWholeAndNothingBeside) {
    struct Case {
        const char* what;
        Call call;
        int error;
        int after;                    // calls of that kind that go through first
        std::size_t write_limit = 0;  // bytes a write takes at most (0: all)
    };
    const Case cases[] = {
        {"no room for the new file", Call::open, ENOSPC, 0},
        {"the disk fills after two pieces of the new file", Call::write, ENOSPC, 2, 1000},
        {"the disk fills at the first byte", Call::write, ENOSPC, 0},
        {"a write error halfway", Call::write, EIO, 3, 2000},
        {"a quota met midway", Call::write, EDQUOT, 1, 4096},
        {"the sync fails", Call::fsync, EIO, 0},
        {"the close reports a write that failed", Call::close, EIO, 0},
        {"the rename fails", Call::rename, EIO, 0},
    };
    write_file(source, old_text);
    ::chmod(source.c_str(), 0640);
    const std::set<std::string> before = names_in(directory.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fault_injection::clear();
        fault_injection::limit_writes(c.write_limit);
        fault_injection::fail(c.call, c.error, c.after);
        const std::string problem = whole_file::replace(source, new_text);
        EXPECT_EQ(problem, source.string() + ": cannot be written: " + std::strerror(c.error));
        EXPECT_EQ(fault_injection::calls(c.call), c.after + 1) << "the fault was not met where it was armed";
        EXPECT_TRUE(file_text(source) == old_text) << "the old source was changed";
        EXPECT_EQ(names_in(directory.path()), before) << "the new file was left beside it";
    }
    struct stat status {};
    ASSERT_EQ(::stat(source.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640U);
}

TEST_F(WholeFile, ANewFileReplacesTheOldOneWithItsModeAndALinkStaysALink) {
    write_file(source, old_text);
    ::chmod(source.c_str(), 0640);
    fs::create_symlink(source.filename(), directory.path() / "linked.txt");
    fault_injection::limit_writes(700);  // written in pieces, as a busy disk takes them
    ASSERT_EQ(whole_file::replace(directory.path() / "linked.txt", new_text), "");
    EXPECT_TRUE(file_text(source) == new_text);
    EXPECT_TRUE(fs::is_symlink(directory.path() / "linked.txt"));
    struct stat status {};
    ASSERT_EQ(::stat(source.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640U);
    EXPECT_EQ(names_in(directory.path()), (std::set<std::string>{"unit2.txt", "linked.txt"}));
    // A file that was not there yet is made.
    ASSERT_EQ(whole_file::replace(directory.path() / "new.txt", "one line\n"), "");
    EXPECT_EQ(file_text(directory.path() / "new.txt"), "one line\n");
}

TEST_F(WholeFile, AFileIsReadUpToItsBoundAndNoFurther) {
    write_file(source, std::string(1000, 'x'));
    const whole_file::Bounded at_bound = whole_file::read_bounded(source, 1000);
    EXPECT_EQ(at_bound.problem, "");
    EXPECT_FALSE(at_bound.past_bound);
    EXPECT_EQ(at_bound.bytes.size(), 1000U);

    const whole_file::Bounded past = whole_file::read_bounded(source, 999);
    EXPECT_EQ(past.problem, "");
    EXPECT_TRUE(past.past_bound);
    EXPECT_TRUE(past.bytes.empty());

    fault_injection::limit_reads(64);  // a slow disk: the same bytes, in pieces
    EXPECT_EQ(whole_file::read_bounded(source, 1000).bytes, at_bound.bytes);
    fault_injection::fail(Call::read, EIO, 3);
    EXPECT_EQ(whole_file::read_bounded(source, 1000).problem, "cannot be read: " + std::string(std::strerror(EIO)));
}

}  // namespace
