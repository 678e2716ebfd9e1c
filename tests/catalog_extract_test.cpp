// The copy of the catalog out of the executable's tail, and every way it can fail.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "catalog/catalog.hpp"
#include "catalog_tail.hpp"
#include "console/console.hpp"
#include "tests/support/catalog_fixture.hpp"
#include "tests/support/child_process.hpp"
#include "hosts/scripted/scripted_host.hpp"
#include "tests/support/screen_text.hpp"
#include "run_end/run_end.hpp"

namespace {

namespace fs = std::filesystem;
using ExtractTest = CatalogFixture;

// The caption is 24 characters and fills row 23 from column 17 through 40, just before the bar;
// the tests compare it whole, so any change to the extractor's text has to be made here too.
constexpr std::string_view caption = ".,(extract1ng dat fil3- ";
// Read bits for owner, group and others with no write bit, so a process without privileges cannot
// open the file for writing.
constexpr auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

using screen_text::row;

// Builds the expected bar: a colon per filled cell, 0xFA per empty cell, a blank, the percent and
// the closing text. With 16 cells, bar(16, 0, "100") is 24 characters and spans columns 41 to 64,
// while bar(0, 16, "0") is 22 characters and ends at 62.
std::string bar(int colons, int dots, std::string_view percent) {
    return std::string(static_cast<std::size_t>(colons), ':') + std::string(static_cast<std::size_t>(dots), '\xFA') +
           " " + std::string(percent) + "%),.";
}

void extract() { catalog::extract_catalog(catalog::catalog_file_name, catalog::tail_length); }

TEST_F(ExtractTest, CopiesTheExecutablesLastBytesUnderCaptionAndBar) {
    write_file("Zud4.Dat", std::string(5000, 'o'));  // replaced without a question
    extract();
    EXPECT_EQ(run_end::pending_io_error(), 0);

    const std::string executable = read_file("Zud-04.Exe");
    const std::string copy = read_file("Zud4.Dat");
    ASSERT_EQ(copy.size(), static_cast<std::size_t>(catalog::tail_length));
    EXPECT_EQ(copy, executable.substr(executable.size() - copy.size()));
    EXPECT_EQ(copy.substr(0, 3), ".\r\n");
    std::size_t lines = 0;
    // Counts CR LF pairs; each search resumes two bytes past the last hit, so every pair is
    // counted once.
    for (std::size_t at = copy.find("\r\n"); at != std::string::npos; at = copy.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 182U);

    const auto& grid = console::grid();
    EXPECT_EQ(row(grid, 23, 17, 40), caption);
    EXPECT_EQ(grid[screen::cell_offset(17, 23) + 1], 0x01);
    EXPECT_EQ(row(grid, 23, 41, 64), bar(16, 0, "100"));
    // The cursor rests one column past the bar's last character at 64.
    EXPECT_EQ(console::cursor().column, 65);

    // One redraw per byte, each presented at once, the first for 1 byte of the tail done.
    ASSERT_EQ(scripted::present_count(), static_cast<std::size_t>(catalog::tail_length));
    EXPECT_EQ(row(scripted::frames().front().grid, 23, 41, 62), bar(0, 16, "0"));
    // Frame 0 is the redraw after byte 1, so frame 1083 is the one after byte 1084; by then the
    // bar must show 8 of its 16 cells filled and 50 percent.
    EXPECT_EQ(row(scripted::frames()[1083].grid, 23, 41, 63), bar(8, 8, "50"));
}

// Zero and a negative length both skip the copy loop: the catalog file is still created empty and
// the caption is drawn, but no bar redraw is presented.
TEST_F(ExtractTest, ATailLengthBelowOneCopiesNothing) {
    for (const std::int32_t length : {0, -1}) {
        SCOPED_TRACE(length);
        // Clears the frames of the previous case so present_count counts this case alone.
        scripted::reset();
        write_file("Zud4.Dat", "old");
        catalog::extract_catalog(catalog::catalog_file_name, length);
        EXPECT_EQ(run_end::pending_io_error(), 0);  // both files were opened and closed
        EXPECT_EQ(read_file("Zud4.Dat"), "");
        EXPECT_EQ(row(console::grid(), 23, 17, 40), caption);
        EXPECT_EQ(scripted::present_count(), 0U);
    }
}

TEST_F(ExtractTest, WithoutTheExecutableTheCopyIsZerosAnd103IsPending) {
    fs::remove("Zud-04.Exe");
    extract();
    EXPECT_EQ(run_end::pending_io_error(), 103);
    // The read of each byte fails, yet the loop still writes, so the copy holds tail_length zero
    // bytes.
    EXPECT_EQ(read_file("Zud4.Dat"), std::string(static_cast<std::size_t>(catalog::tail_length), '\0'));
    // The open's failure silenced the caption and every redraw of the bar.
    EXPECT_EQ(row(console::grid(), 23, 1, 80), std::string(80, '\0'));
}

TEST_F(ExtractTest, AReadOnlyExecutableIsCopiedAllTheSame) {
    // The child gives up its privileges, so the directory must be open to everyone for it to
    // create the catalog there.
    child::open_to_everyone(directory.string());
    fs::permissions("Zud-04.Exe", read_only);
    const child::Outcome outcome = child::run([](child::Outcome& out) {
        child::become_unprivileged();
        extract();
        out.exit_code = run_end::pending_io_error();
    });
    EXPECT_EQ(outcome.exit_code, 0);
    const std::string executable = read_file("Zud-04.Exe");
    EXPECT_EQ(read_file("Zud4.Dat"), executable.substr(executable.size() - catalog::tail_length));
}

TEST_F(ExtractTest, ACatalogFileThatCannotBeCreatedLeaves103) {
    struct Case {
        const char* what;
        bool read_only_file;
        bool writable_directory;
    } const cases[] = {
        {"a read-only Zud4.Dat", true, true},
        {"a directory the user may not write", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove("Zud4.Dat");
        // The closed case gives a directory writable by its owner alone, with read and search for
        // the rest, so the unprivileged child can enter it but not create a file in it.
        fs::permissions(directory, c.writable_directory
                                       ? fs::perms::all
                                       : fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
        if (c.read_only_file) {
            write_file("Zud4.Dat", "protected");
            fs::permissions("Zud4.Dat", read_only);
        }
        const child::Outcome outcome = child::run([](child::Outcome& out) {
            child::become_unprivileged();
            extract();
            out.exit_code = run_end::pending_io_error();
            out.said = row(console::grid(), 23, 1, 80);
        });
        EXPECT_EQ(outcome.exit_code, 103);
        EXPECT_EQ(outcome.said, std::string(80, '\0'));  // neither caption nor bar
        // Creation must not remove a read-only file, nor leave a new one in the closed directory.
        EXPECT_EQ(fs::exists("Zud4.Dat"), c.read_only_file);
        if (c.read_only_file) {
            EXPECT_EQ(read_file("Zud4.Dat"), "protected");
        }
    }
}

TEST_F(ExtractTest, APlantedLinkIsReplacedAndItsTargetLeftAlone) {
    struct Case {
        const char* what;
        bool target_exists;
    } const cases[] = {{"a link to a file", true}, {"a dangling link", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier iterations leave screen and error state behind, so each case starts from a
        // reset.
        console::reset_state();
        run_end::reset_state();
        fs::remove("Zud4.Dat");
        fs::remove("target");
        if (c.target_exists) write_file("target", "not yours");
        fs::create_symlink("target", "Zud4.Dat");
        extract();
        EXPECT_EQ(run_end::pending_io_error(), 0);
        // The extractor replaced the link with a regular file rather than writing through it.
        EXPECT_FALSE(fs::is_symlink("Zud4.Dat"));
        EXPECT_EQ(read_file("Zud4.Dat").size(), static_cast<std::size_t>(catalog::tail_length));
        EXPECT_EQ(fs::exists("target"), c.target_exists);
        if (c.target_exists) {
            EXPECT_EQ(read_file("target"), "not yours");
        }
    }
}

TEST_F(ExtractTest, AFullDiskIsAShortWriteAndStopsTheBarWhereItHappened) {
    constexpr rlim_t room = 1000;  // bytes the "disk" takes
    const child::Outcome outcome = child::run([](child::Outcome& out) {
        // Ignored, the signal lets the write fail with EFBIG instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits are both 1000 bytes, so the write of byte 1001 fails.
        const rlimit limit{room, room};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        extract();
        out.exit_code = run_end::pending_io_error();
        out.said = row(console::grid(), 23, 41, 63);
    });
    // 101 is the number for a write that ran out of room.
    EXPECT_EQ(outcome.exit_code, 101);
    EXPECT_EQ(fs::file_size("Zud4.Dat"), room);
    // The last redraw that showed was the one before byte 1001, whose write failed: 46 percent.
    EXPECT_EQ(outcome.said, bar(7, 9, "46"));
}

}  // namespace
