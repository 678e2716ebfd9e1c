// The file layer against its host calls, failed on purpose in-process (files/fault_injection.hpp):
// which of the system's numbers each fault becomes, what is retried, what a file that is not a
// regular file gets, and a Ctrl+Break during a file operation.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "console/console.hpp"
#include "hosts/scripted/scripted_host.hpp"
#include "files/fault_injection.hpp"
#include "files/files.hpp"
#include "tests/support/fault_injection_fixture.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/screen_text.hpp"
#include "run_end/run_end.hpp"

namespace {

namespace fs = std::filesystem;
using fault_injection::Call;

using FileHostCalls = FaultInjectionFixture;

// Binds a record file to a name without opening it, so each case chooses which open, create or
// erase it then calls.
files::RecordFile record(const char* name) {
    files::RecordFile file;
    files::bind(file, name);
    return file;
}

files::TextFile text(const char* name) {
    files::TextFile file;
    files::bind(file, name);
    return file;
}

// Descriptors this process holds: a file the layer let go must not linger.
std::size_t open_descriptors() {
    // Counts the entries under /proc/self/fd. The iterator's own descriptor is counted too, but it
    // is there on every call, so two counts differ only by descriptors the file layer holds.
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Reads until at_end and joins the lines with "|", so a line boundary that moves, or a line that
// is split or merged, changes the string.
std::string all_lines(files::TextFile& file) {
    std::string lines;
    ShortString<255> line;
    while (!files::at_end(file)) {
        files::read_line(file, line);
        lines.append(line.view()).append("|");
    }
    return lines;
}

// ---- host faults become the system's numbers ---------------------------------------------------

TEST_F(FileHostCalls, EachHostFaultBecomesTheSystemsNumberAndTheFileStaysConsistent) {
    // The CRLF content is checked unchanged after all the cases, so no failed operation may alter
    // it.
    write_file("data", "abc\r\ndef\r\n");
    struct Case {
        const char* what;
        Call call;
        int error;
        std::function<void()> operation;
        std::uint8_t number;
        int after = 0;  // calls of its kind that go through first
    } const cases[] = {
        // clang-format off
        {"an open the disk fails", Call::open, EIO, [] { auto f = record("data"); files::open_existing(f); }, 162},
        {"an open refused", Call::open, EACCES, [] { auto f = text("data"); files::open_for_reading(f); }, 5},
        {"a create on a write-protected disk", Call::open, EROFS, [] { auto f = record("new"); files::create(f); }, 150},
        {"a create with no handle left", Call::open, EMFILE, [] { auto f = record("new"); files::create(f); }, 4},
        {"a record read the disk fails", Call::read, EIO,
         [] {
             auto f = record("data");
             files::open_existing(f);
             std::uint8_t byte = 0;
             files::read_byte(f, byte);
             files::close(f);
         },
         162},
        {"a text read the disk fails", Call::read, EIO,
         [] {
             auto f = text("data");
             files::open_for_reading(f);
             ShortString<255> line;
             files::read_line(f, line);
             EXPECT_EQ(line.size(), 0U);  // the failed read is the end of the text
             files::close(f);
         },
         162},
        {"a write on a full disk", Call::write, ENOSPC,
         [] {
             auto f = record("new");
             files::create(f);
             files::write_byte(f, 'x');
             files::close(f);
         },
         101},
        {"a write over the quota", Call::write, EDQUOT,
         [] {
             auto f = record("new");
             files::create(f);
             files::write_byte(f, 'x');
             files::close(f);
         },
         101},
        {"a seek refused", Call::lseek, EINVAL,
         [] {
             auto f = record("data");
             files::open_existing(f);
             files::seek(f, 3);
             files::close(f);
         },
         12},
        {"the type check after an open the disk fails", Call::fstat, EIO,
         [] {
             auto f = record("data");
             files::open_existing(f);
             // The fstat that checks the file's type is part of the open, so its failure leaves
             // the file closed and, by the descriptor count, its descriptor released.
             EXPECT_FALSE(f.open);
         },
         162},
        {"a size the disk fails", Call::fstat, EIO,
         [] {
             auto f = record("data");
             files::open_existing(f);
             // A size that cannot be read comes back as 0, with 162 pending.
             EXPECT_EQ(files::size(f), 0);
             files::close(f);
         },
         162, 1},
        {"a close the disk fails", Call::close, EIO,
         [] {
             auto f = text("data");
             files::open_for_reading(f);
             files::close(f);
             EXPECT_FALSE(f.open);  // the descriptor is gone whatever close said
         },
         162},
        {"a delete on a write-protected disk", Call::unlink, EROFS, [] { files::erase(text("data")); }, 150},
        {"a delete of a file in use", Call::unlink, EBUSY, [] { files::erase(text("data")); }, 152},
        // clang-format on
    };
    // Taken once before the cases, so a descriptor leaked by one case fails that case and every
    // case after it.
    const std::size_t descriptors = open_descriptors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Faults, call counts and the pending number are reset for each case, so the number
        // checked is the one this case's failure produced.
        fault_injection::clear();
        run_end::set_io_error(0);
        // Lets `after` calls of this kind succeed and fails the next one with the given errno.
        fault_injection::fail(c.call, c.error, c.after);
        c.operation();
        EXPECT_EQ(run_end::pending_io_error(), c.number);
        // Exactly after + 1 calls means the failed call was made once and not retried. For the
        // size case, the open's own fstat passes and the size's fstat fails: 2 calls.
        EXPECT_EQ(fault_injection::calls(c.call), c.after + 1);
        EXPECT_EQ(open_descriptors(), descriptors) << "a descriptor was not let go";
    }
    EXPECT_EQ(read_file("data"), "abc\r\ndef\r\n");
}

TEST_F(FileHostCalls, ShortReadsAndInterruptedCallsChangeNothing) {
    // Mixes a 300-character line longer than a ShortString<255>, a line with leading spaces and a
    // last line with no CRLF.
    const std::string lines = "first line\r\n" + std::string(300, 'x') + "\r\n  -42\r\nlast";
    write_file("data", lines);
    // The expected text comes from an unfaulted read, so the loop checks only that short reads
    // change nothing, whatever read_line does with the long line.
    auto expected_file = text("data");
    files::open_for_reading(expected_file);
    const std::string expected = all_lines(expected_file);
    files::close(expected_file);

    // A limit of 1 makes every byte its own read, so each CR and its LF always arrive in separate
    // reads.
    for (const std::size_t limit : {1U, 3U, 127U}) {
        SCOPED_TRACE(limit);
        fault_injection::clear();
        fault_injection::limit_reads(limit);
        auto file = text("data");
        files::open_for_reading(file);
        EXPECT_EQ(all_lines(file), expected);
        files::close(file);
        EXPECT_EQ(run_end::pending_io_error(), 0);
    }

    // A signal that cuts into a call makes the call again.
    fault_injection::clear();
    // The fourth argument is the number of times to fail. The open fails twice with EINTR before
    // one succeeds, and so on for read and write.
    fault_injection::fail(Call::open, EINTR, 0, 2);
    fault_injection::fail(Call::read, EINTR, 0, 3);
    fault_injection::fail(Call::write, EINTR, 0, 2);
    auto file = text("data");
    files::open_for_reading(file);
    EXPECT_EQ(all_lines(file), expected);
    files::close(file);
    auto copy = record("copy");
    files::create(copy);
    files::write_byte(copy, 'y');
    files::close(copy);
    EXPECT_EQ(run_end::pending_io_error(), 0);
    EXPECT_EQ(read_file("copy"), "y");
    // Two interrupted opens, the open that succeeds, and the create's open make 4. The create is
    // the fourth open call and so passes, because only two opens were set to fail.
    EXPECT_EQ(fault_injection::calls(Call::open), 2 + 1 + 1);
}

// Every operation on an unopened file reports 103, so the pending number stays 103 whichever of
// them set it last.
TEST_F(FileHostCalls, AnOperationOnAFileThatIsNotOpenNeverReachesTheHost) {
    auto never_opened = record("data");
    std::uint8_t byte = 0;
    files::read_byte(never_opened, byte);
    files::write_byte(never_opened, byte);
    files::seek(never_opened, 0);
    EXPECT_EQ(files::size(never_opened), 0);
    files::close(never_opened);
    EXPECT_EQ(run_end::pending_io_error(), 103);
    // The host call counts for these kinds stay 0. No open was attempted, so open is not in the
    // list.
    for (const Call call : {Call::read, Call::write, Call::lseek, Call::fstat, Call::close}) {
        EXPECT_EQ(fault_injection::calls(call), 0) << static_cast<int>(call);
    }
}

// ---- only regular files ------------------------------------------------------------------------

TEST_F(FileHostCalls, ANameThatHoldsNoRegularFileIsRefusedWith5AndNeverWaitedOn) {
    write_file("regular", "x");
    struct Case {
        const char* what;
        std::function<void()> plant;
    } const cases[] = {
        {"a pipe", [] { ASSERT_EQ(::mkfifo("name", 0666), 0); }},
        {"a link to a device that never ends", [] { fs::create_symlink("/dev/zero", "name"); }},
        {"a link to a pipe",
         [] {
             ASSERT_EQ(::mkfifo("pipe", 0666), 0);
             fs::create_symlink("pipe", "name");
         }},
        {"a directory", [] { fs::create_directory("name"); }},
    };
    // A child, so that an open that blocks fails the test instead of holding it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case planted, including the FIFO "pipe" from the link-to-a-pipe
        // case.
        fs::remove_all("name");
        fs::remove_all("pipe");
        c.plant();
        // Decided before the child runs, because a create in the child may replace a link with a
        // regular file.
        const bool link = fs::is_symlink(fs::symlink_status("name"));
        // Opening a FIFO for reading can wait for a writer. In the child, alarm(10) turns such a
        // wait into an exit code the test can check, instead of a hung test.
        const child::Outcome outcome = child::run([](child::Outcome& out) {
            ::alarm(10);
            auto catalog = text("name");
            files::open_for_reading(catalog);  // links refused: the catalog is the system's own
            out.said += std::to_string(run_end::pending_io_error()) + " ";
            run_end::set_io_error(0);
            auto executable = record("name");
            files::open_existing(executable);  // links followed to what they name
            out.said += std::to_string(run_end::pending_io_error()) + " ";
            run_end::set_io_error(0);
            auto copy = record("name");
            files::create(copy);
            out.said += std::to_string(run_end::pending_io_error());
            // Only the two opens are checked for being left open. For a link the create is
            // expected to succeed, so the copy may be open.
            out.exit_code = catalog.open || executable.open ? 1 : 0;
        });
        EXPECT_EQ(outcome.exit_code, 0) << "a file was left open, or the child hung (-14)";
        // Created anew, a link is replaced by the catalog file; anything else is left.
        EXPECT_EQ(outcome.said, link ? "5 5 0" : "5 5 5");
        EXPECT_TRUE(link ? fs::is_regular_file(fs::symlink_status("name")) : fs::exists(fs::symlink_status("name")));
    }
}

// Checks that the create puts a new file under the name rather than truncating the file the hard
// link shares. The old content and a link count back at 1 show the shared file was never written.
TEST_F(FileHostCalls, AHardLinkUnderTheNameIsReplacedAndTheFileItSharedLeftAlone) {
    write_file("victim.txt", "someone's notes");
    fs::create_hard_link("victim.txt", "Zud4.Dat");
    auto copy = record("Zud4.Dat");
    files::create(copy);
    files::write_byte(copy, 'c');
    files::close(copy);
    EXPECT_EQ(run_end::pending_io_error(), 0);
    EXPECT_EQ(read_file("victim.txt"), "someone's notes");
    EXPECT_EQ(fs::hard_link_count("victim.txt"), 1U);
    EXPECT_EQ(read_file("Zud4.Dat"), "c");
}

// ---- read-only holds for every user -----------------------------------------------------------

// Each case reports the pending number after the operation and what is left of the file.
std::string read_only_outcome(bool erase) {
    auto catalog = text("Zud4.Dat");
    auto copy = record("Zud4.Dat");
    if (erase) {
        files::erase(catalog);
    } else {
        files::create(copy);
        files::write_byte(copy, 'x');  // 103: the create left nothing open
        if (copy.open) files::close(copy);
    }
    std::string outcome = std::to_string(run_end::pending_io_error()) + " ";
    struct stat status {};
    if (::lstat("Zud4.Dat", &status) == 0)
        outcome += std::to_string(status.st_mode & 07777) + " " + std::to_string(status.st_size);
    return outcome;
}

TEST_F(FileHostCalls, AReadOnlyFileIsNeitherReplacedNorDeletedByAnyUserRootIncluded) {
    // Opens the directory to everyone so that a child that has given up its privileges can still
    // reach the file.
    child::open_to_everyone(directory.string());
    for (const bool erase : {false, true}) {
        for (const bool unprivileged : {false, true}) {
            SCOPED_TRACE(std::string(erase ? "erase" : "create") + (unprivileged ? " as nobody" : " as this user"));
            fs::remove("Zud4.Dat");
            write_file("Zud4.Dat", "protected");
            ASSERT_EQ(::chmod("Zud4.Dat", 0444), 0);
            const child::Outcome outcome = child::run([unprivileged, erase](child::Outcome& out) {
                // Privileges are dropped only inside the child, so the test process keeps its own
                // identity for the next case.
                if (unprivileged) child::become_unprivileged();
                out.said = read_only_outcome(erase);
                out.exit_code = 0;
            });
            // A refused create leaves nothing open, so the write that follows reports 103. A
            // refused erase reports 5. In every case the mode and size are unchanged.
            EXPECT_EQ(outcome.said, erase ? "5 292 9" : "103 292 9");  // 0444, "protected" untouched
            EXPECT_EQ(read_file("Zud4.Dat"), "protected");
        }
    }
    // A write bit for anybody is no read-only attribute: the owner replaces and deletes it.
    ASSERT_EQ(::chmod("Zud4.Dat", 0644), 0);
    // 0644 is 420 in decimal, and the size of 1 is the single 'x' that the create and write left.
    EXPECT_EQ(read_only_outcome(false), "0 420 1");
    // Cleared so that the erase's 0 is its own and not left over from the create.
    run_end::set_io_error(0);
    EXPECT_EQ(read_only_outcome(true), "0 ");
}

// ---- Ctrl+Break during a file operation -------------------------------------------------------

TEST_F(FileHostCalls, ACtrlBreakEndsTheRunAtTheNextFileOperation) {
    write_file("data", std::string(1000, 'z'));
    struct Case {
        const char* what;
        std::function<void(files::TextFile&, files::RecordFile&)> before;  // not yet interrupted
        std::function<void(files::TextFile&, files::RecordFile&)> interrupted;
    } const cases[] = {
        {"an open", [](auto&, auto&) {}, [](auto& t, auto&) { files::open_for_reading(t); }},
        {"a create", [](auto&, auto&) {}, [](auto&, auto& r) { files::create(r); }},
        {"a text read", [](auto& t, auto&) { files::open_for_reading(t); },
         [](auto& t, auto&) {
             while (!files::at_end(t)) {
                 ShortString<255> line;
                 files::read_line(t, line);
             }
         }},
        {"a record write", [](auto&, auto& r) { files::create(r); }, [](auto&, auto& r) { files::write_byte(r, 1); }},
        {"a close", [](auto& t, auto&) { files::open_for_reading(t); }, [](auto& t, auto&) { files::close(t); }},
        {"a delete", [](auto&, auto&) {}, [](auto& t, auto&) { files::erase(t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Scripted host, console and run-end state are reset for each case, so an earlier case's
        // exit or screen cannot leak into this one.
        scripted::reset();
        console::reset_state();
        run_end::reset_state();
        console::start();
        // Puts the cursor at a known place so the "^C" echo can be looked for there.
        console::move_cursor(5, 3);
        auto catalog = text("data");
        auto copy = record("copy");
        c.before(catalog, copy);
        scripted::ctrl_break(0);  // given now: the clock stands at 0
        int exit_code = -1;
        // The interrupted operation is expected to leave the run by throwing ProgramExit. If
        // nothing throws, exit_code stays -1 and the check fails.
        try {
            c.interrupted(catalog, copy);
        } catch (const scripted::ProgramExit& exit) {
            exit_code = exit.code;
        }
        EXPECT_EQ(exit_code, 255);
        EXPECT_EQ(screen_text::row(console::grid(), 3, 5, 6), "^C");
        // The delete case shows that the break stopped the operation before it happened, because
        // the file is still there.
        EXPECT_TRUE(fs::exists("data")) << "the file operation went ahead";
        // Descriptors left open by the interrupted run are closed with the system call directly,
        // and "copy" is removed, so the next case starts with no open files and a fresh create.
        if (catalog.open) ::close(catalog.descriptor);
        if (copy.open) ::close(copy.descriptor);
        fs::remove("copy");
    }
}

}  // namespace
