// Files of one-byte records: what fails, and with which of the system's numbers.
#include <gtest/gtest.h>

#include <cerrno>

#include "files/file_errors.hpp"
#include "files/files.hpp"
#include "console/console.hpp"
#include "tests/support/catalog_fixture.hpp"
#include "run_end/run_end.hpp"

namespace {

using RecordFileTest = CatalogFixture;

// Three files that are not open: one only bound, one whose open failed with 2 because it is
// missing, and one opened and then closed; each operation on any of them must report 103.
TEST_F(RecordFileTest, EveryOperationOnAFileThatIsNotOpenFailsWith103) {
    write_file("data", "abc");
    files::RecordFile never_opened;
    files::bind(never_opened, "data");
    files::RecordFile missing;
    files::bind(missing, "missing");
    files::open_existing(missing);
    EXPECT_EQ(run_end::pending_io_error(), 2);
    files::RecordFile closed;
    files::bind(closed, "data");
    files::open_existing(closed);
    files::close(closed);

    for (files::RecordFile* file : {&never_opened, &missing, &closed}) {
        std::uint8_t byte = 7;
        // The error is cleared before each operation so every 103 seen is that operation's own.
        run_end::set_io_error(0);
        EXPECT_EQ(files::size(*file), 0);
        EXPECT_EQ(run_end::pending_io_error(), 103);
        run_end::set_io_error(0);
        files::seek(*file, 0);
        EXPECT_EQ(run_end::pending_io_error(), 103);
        run_end::set_io_error(0);
        files::read_byte(*file, byte);
        EXPECT_EQ(run_end::pending_io_error(), 103);
        // The failed read leaves the caller's byte as it was.
        EXPECT_EQ(byte, 7);
        run_end::set_io_error(0);
        files::write_byte(*file, byte);
        EXPECT_EQ(run_end::pending_io_error(), 103);
        run_end::set_io_error(0);
        files::close(*file);
        EXPECT_EQ(run_end::pending_io_error(), 103);
    }
    // None of the failed calls changed the file.
    EXPECT_EQ(read_file("data"), "abc");
}

TEST_F(RecordFileTest, ReadingPastTheEndIsAShortRead) {
    write_file("data", "ab");
    files::RecordFile file;
    files::bind(file, "data");
    files::open_existing(file);
    EXPECT_EQ(files::size(file), 2);
    std::uint8_t byte = 0;
    files::seek(file, 1);
    files::read_byte(file, byte);
    EXPECT_EQ(byte, 'b');
    EXPECT_EQ(run_end::pending_io_error(), 0);
    files::read_byte(file, byte);
    // Reading at the end gives 100, the short-read number.
    EXPECT_EQ(run_end::pending_io_error(), 100);
    EXPECT_EQ(byte, 'b');  // a failed read fills nothing

    // A position before the start lies far past the end, as on the PC: the read comes up short.
    run_end::set_io_error(0);
    files::seek(file, -5);
    // The seek itself succeeds; only the read that follows fails.
    EXPECT_EQ(run_end::pending_io_error(), 0);
    files::read_byte(file, byte);
    EXPECT_EQ(run_end::pending_io_error(), 100);
    files::close(file);
}

// Creating truncates an existing file: one byte written leaves a file of one byte.
TEST_F(RecordFileTest, CreateReplacesAnExistingFile) {
    write_file("data", "old contents");
    files::RecordFile file;
    files::bind(file, "data");
    files::create(file);
    files::write_byte(file, 'n');
    files::close(file);
    EXPECT_EQ(run_end::pending_io_error(), 0);
    EXPECT_EQ(read_file("data"), "n");
}

// The faults these machines cannot stage; the others are met for real in the file tests.
TEST(FileErrorNumbers, HostFaultsTheTestsCannotStage) {
    struct Case {
        int host_error;
        std::uint8_t number;
    } const cases[] = {
        {EBADF, 6}, {EINVAL, 12}, {ENOSPC, 101}, {EDQUOT, 101}, {EROFS, 150}, {ENOMEDIUM, 152}, {EIO, 162},
    };
    // The host error is printed on failure to name the case.
    for (const Case& c : cases) EXPECT_EQ(files::error_number(c.host_error), c.number) << c.host_error;
}

}  // namespace
