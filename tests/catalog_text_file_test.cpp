// The text-file reader: line ends, Ctrl-Z, capacities, the integer forms, and its failures.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "files/files.hpp"
#include "console/console.hpp"
#include "tests/support/catalog_fixture.hpp"
#include "tests/support/child_process.hpp"
#include "run_end/run_end.hpp"

namespace {

using TextFileTest = CatalogFixture;

// Reads one line through read_line_into into a zeroed 255-byte buffer, taking at most `capacity`
// characters. The length comes back as a byte, so a line can never exceed 255. Only the first
// `length` bytes form the result, zero bytes included.
std::string read_one_line(files::TextFile& file, std::size_t capacity) {
    std::array<char, 255> chars{};
    std::uint8_t length = 0;
    files::read_line_into(file, chars.data(), capacity, length);
    return {chars.data(), length};
}

// Binds first and opens second. The file is returned even when opening fails, and the failure
// stays behind as the pending I/O error in run_end for callers to read afterwards.
files::TextFile opened(const std::string& name) {
    files::TextFile file;
    files::bind(file, name);
    files::open_for_reading(file);
    return file;
}

// One scenario for the line reader: the raw bytes of the file, the capacity passed on every read,
// the lines expected from successive reads, and what at_end reports once they have been read.
struct LineCase {
    const char* what;
    std::string bytes;
    std::size_t capacity;
    std::vector<std::string> lines;  // read in turn
    bool at_end_after;
};

// Each case is traced through the reader. In "CR CR gives an empty line" the first CR ends "a",
// the second CR with its LF ends an empty line, and the end of the file cuts off "b". Reads past
// the end of the file, or past a Ctrl-Z, give empty lines.
TEST_F(TextFileTest, LinesEndAtCrAndStopAtCtrlZ) {
    const std::string long_line(300, 'q');
    const std::string straddling(127, 's');  // its CR is the read-ahead's last byte, the LF the next one's first
    const LineCase cases[] = {
        // clang-format off
        {"CR LF ends a line", "ab\r\ncd\r\n", 255, {"ab", "cd"}, true},
        {"CR alone ends a line", "ab\rcd", 255, {"ab", "cd"}, true},
        {"a lone LF is part of the line", "ab\ncd\r\nx", 255, {"ab\ncd", "x"}, true},
        {"only the LF right after the CR belongs to it", "a\r\n\nb\r\n", 255, {"a", "\nb"}, true},
        {"CR CR gives an empty line", "a\r\r\nb", 255, {"a", "", "b"}, true},
        {"an empty line before more text is not the end", "a\r\n\r\n", 255, {"a"}, false},
        {"Ctrl-Z ends the text and is never consumed", "ab\x1A" "cd\r\n", 255, {"ab", "", ""}, true},
        {"Ctrl-Z after a CR is not taken for its LF", "ab\r\x1A\n", 255, {"ab", ""}, true},
        {"the end of the file gives empty lines", "", 255, {"", ""}, true},
        {"the capacity keeps the first characters and skips the rest", "abcdef\r\ngh", 3, {"abc", "gh"}, true},
        {"a title line is cut at 30", std::string(31, 't') + "\r\nnext", 30, {std::string(30, 't'), "next"}, true},
        {"a line past the read-ahead keeps 255", long_line + "\r\nnext", 255, {long_line.substr(0, 255), "next"}, true},
        {"a line end across the read-ahead", straddling + "\r\nnext", 255, {straddling, "next"}, true},
        {"control bytes and zero are characters", std::string("\x15\x1C\r\n\0a\r\n", 7), 255,
         {"\x15\x1C", std::string("\0a", 2)}, true},
        // clang-format on
    };
    // Every case rewrites the same file and opens it afresh, so no read position or read-ahead
    // carries over from the case before.
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("text", c.bytes);
        files::TextFile file = opened("text");
        for (const std::string& expected : c.lines) EXPECT_EQ(read_one_line(file, c.capacity), expected);
        // at_end is true at a Ctrl-Z or at the end of the file. Only "a\r\n\r\n" leaves an unread
        // line end after the lines, so only it gives false.
        EXPECT_EQ(files::at_end(file), c.at_end_after);
        files::close(file);
        // Running out of lines is no failure: no case, not even the empty file, leaves an I/O
        // error pending.
        EXPECT_EQ(run_end::pending_io_error(), 0);
    }
}

// One integer read: the bytes, the value returned, the pending error read_integer_line must leave
// (106 for a malformed number, 0 otherwise), and the text the following line read returns.
struct IntegerCase {
    std::string bytes;
    std::int32_t value;
    std::uint8_t error;
    std::string next_line;  // what a line read gives after the integer and its line
};

// In "$FFFFFFFF" the eight hex digits fill all 32 bits, so it reads as -1, while nine hex digits
// fail. 32 zeros followed by 7 give 0: only 32 characters are taken and the rest of that line is
// skipped, so the next read gets "next".
TEST_F(TextFileTest, IntegerFormsAndTheSkipAroundThem) {
    const IntegerCase cases[] = {
        // clang-format off
        {"206\r\nnext", 206, 0, "next"},
        {"+12\r\nnext", 12, 0, "next"},
        {"-1\r\n", -1, 0, ""},
        {"2147483647", 2147483647, 0, ""},
        {"-2147483648", INT32_MIN, 0, ""},
        {"$FF\r\nnext", 255, 0, "next"},
        {"$ff", 255, 0, ""},
        {"-$10", -16, 0, ""},
        {"$FFFFFFFF", -1, 0, ""},
        {"12 abc\r\nnext", 12, 0, "next"},
        {"  \t\r\n\r\n  7  \r\nnext", 7, 0, "next"},                 // blanks and empty lines go first
        {"\r\n\x15\x1C\r\n42\r\nnext", 42, 0, "next"},               // so do the marker's bytes
        {"12\x1A" "34", 12, 0, ""},                                   // Ctrl-Z ends the number and stays
        {std::string(32, '0') + "7\r\nnext", 0, 0, "next"},          // 32 characters at most
        {"", 0, 0, ""},                                               // nothing left: 0, no failure
        {"\r\n \r\n", 0, 0, ""},
        {"\x1A" "42", 0, 0, ""},
        {"12abc\r\nnext", 0, 106, "next"},
        {"2147483648", 0, 106, ""},
        {"-2147483649", 0, 106, ""},
        {std::string(33, '1'), 0, 106, ""},
        {"$123456789", 0, 106, ""},                                   // nine hex digits
        {"$", 0, 106, ""},
        {"-", 0, 106, ""},
        {"$FG", 0, 106, ""},
        {"1.5", 0, 106, ""},
        {"0x10", 0, 106, ""},
        // clang-format on
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Cleared first, because a pending error makes each read do nothing and would turn the
        // case into a silent 0.
        run_end::set_io_error(0);
        write_file("text", c.bytes);
        files::TextFile file = opened("text");
        EXPECT_EQ(files::read_integer_line(file), c.value);
        EXPECT_EQ(run_end::pending_io_error(), c.error);
        // Cleared again before the line read. With 106 still pending the read would be skipped and
        // give an empty string instead of the line after the number.
        run_end::set_io_error(0);
        EXPECT_EQ(read_one_line(file, 255), c.next_line);
        files::close(file);
    }
}

// While an error is pending, read_line leaves its destination as it was and read_integer_line
// gives 0. Neither consumes input, so once the error is cleared the reads start again at "first".
TEST_F(TextFileTest, APendingErrorSilencesEveryRead) {
    write_file("text", "first\r\n9\r\n");
    files::TextFile file = opened("text");
    ShortString<30> line("kept");
    run_end::set_io_error(2);
    files::read_line(file, line);
    EXPECT_EQ(line, "kept");
    EXPECT_EQ(files::read_integer_line(file), 0);
    run_end::set_io_error(0);
    files::read_line(file, line);  // nothing was consumed meanwhile
    EXPECT_EQ(line, "first");
    EXPECT_EQ(files::read_integer_line(file), 9);
}

// Two files that are not open, one only bound and one already closed. Every operation on them sets
// error 103 and changes nothing, and at_end reports true. Closing again also counts as an
// operation on a file that is not open.
TEST_F(TextFileTest, OperationsOnAFileThatIsNotOpenFailWith103) {
    write_file("text", "line\r\n");
    files::TextFile never_opened;
    files::bind(never_opened, "text");
    files::TextFile closed = opened("text");
    files::close(closed);
    for (files::TextFile* file : {&never_opened, &closed}) {
        ShortString<30> line("kept");
        run_end::set_io_error(0);
        files::read_line(*file, line);
        EXPECT_EQ(run_end::pending_io_error(), 103);
        EXPECT_EQ(line, "kept");
        run_end::set_io_error(0);
        EXPECT_TRUE(files::at_end(*file));
        EXPECT_EQ(run_end::pending_io_error(), 103);
        run_end::set_io_error(0);
        EXPECT_EQ(files::read_integer_line(*file), 0);
        EXPECT_EQ(run_end::pending_io_error(), 103);
        run_end::set_io_error(0);
        files::close(*file);
        EXPECT_EQ(run_end::pending_io_error(), 103);
    }
}

TEST_F(TextFileTest, OpeningFailsWithTheSystemsNumbers) {
    write_file("plain", "x");
    std::filesystem::create_directory("folder");
    struct Case {
        const char* name;
        std::uint8_t error;
    } const cases[] = {
        {"missing", 2},
        {"plain/inside", 3},  // a file where a directory should be
        {"folder", 5},        // a directory is no text file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run_end::set_io_error(0);
        // opened() still hands back a file object; the failed open shows only as the pending error
        // checked next.
        files::TextFile file = opened(c.name);
        EXPECT_EQ(run_end::pending_io_error(), c.error);
        run_end::set_io_error(0);
        files::close(file);  // the layer knows it never opened
        EXPECT_EQ(run_end::pending_io_error(), 103);
    }
}

// Runs in a child process so that the lowered open-file limit cannot reach later tests. The
// child's exit code carries the pending error back to the test.
TEST_F(TextFileTest, TooManyOpenFilesFailsWith4) {
    write_file("text", "x");
    const child::Outcome outcome = child::run([](child::Outcome& out) {
        // dup(0) returns the lowest free descriptor. After it is closed, a limit equal to that
        // number leaves no descriptor the open could use, since descriptors must stay below
        // RLIMIT_NOFILE.
        const int lowest_free = ::dup(0);
        ::close(lowest_free);
        const rlimit limit{static_cast<rlim_t>(lowest_free), static_cast<rlim_t>(lowest_free)};
        ::setrlimit(RLIMIT_NOFILE, &limit);
        opened("text");
        out.exit_code = run_end::pending_io_error();
    });
    EXPECT_EQ(outcome.exit_code, 4);
}

// erase works from the name given to bind, with no open before it. A second erase of the now
// missing file gives 2.
TEST_F(TextFileTest, EraseDeletesByTheBoundName) {
    write_file("Zud4.Dat", "x");
    files::TextFile file;
    files::bind(file, "Zud4.Dat");
    files::erase(file);
    EXPECT_EQ(run_end::pending_io_error(), 0);
    EXPECT_FALSE(std::filesystem::exists("Zud4.Dat"));
    files::erase(file);
    EXPECT_EQ(run_end::pending_io_error(), 2);
}

// The directory is made open to everyone, so the directory itself allows deletion. The test still
// expects error 5 and the file to remain, so the refusal has to come from the file being
// read-only.
TEST_F(TextFileTest, AReadOnlyFileIsNotErased) {
    child::open_to_everyone(directory.string());  // a directory where the user could delete anything
    write_file("Zud4.Dat", "x");
    std::filesystem::permissions("Zud4.Dat", std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
    // Privileges are dropped only inside the child, so the test process keeps its own; the child
    // reports the pending error as its exit code.
    const child::Outcome outcome = child::run([](child::Outcome& out) {
        child::become_unprivileged();
        files::TextFile file;
        files::bind(file, "Zud4.Dat");
        files::erase(file);
        out.exit_code = run_end::pending_io_error();
    });
    EXPECT_EQ(outcome.exit_code, 5);
    EXPECT_TRUE(std::filesystem::exists("Zud4.Dat"));
}

}  // namespace
