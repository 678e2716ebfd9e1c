// The world outside failing the program, one fault at a time, each in a whole run: the exact
// runtime error and exit code, what the screen shows when the run ends, and which files are left.
// Cases a user could stage only with file modes run as an unprivileged user, since root ignores
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "catalog_tail.hpp"
#include "content/content.hpp"
#include "content/positions.hpp"
#include "tests/support/catalog_fixture.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/runtime_error.hpp"
#include "tests/support/screen_text.hpp"
#include "hosts/scripted/scripted_host.hpp"
#include "tools/scripted_run/scripted_run.hpp"

namespace {

namespace fs = std::filesystem;
using namespace scripted;
using screen_text::list_row;
using screen_text::row;

constexpr Micros step = ms(3000);  // between keys: longer than any slide pair
constexpr uid_t nobody = 65534;

// What a run showed when it ended, in a form a child process can hand back as text.
struct RunReport {
    int exit_code = -1;
    std::string output;  // standard output: the runtime error, or nothing
    std::string screen;  // which picture the last present showed (see picture_name)
    bool cursor_hidden = false;
    Micros ended = 0;
    std::string intro_bar;  // row 23, columns 17-64, as the intro showed it

    // Fields apart by the unit separator, which none of them holds.
    std::string text() const {
        std::ostringstream out;
        out << exit_code << '\x1F' << output << '\x1F' << screen << '\x1F' << cursor_hidden << '\x1F' << ended << '\x1F'
            << intro_bar;
        return out.str();
    }
    static RunReport from_text(const std::string& text) {
        RunReport report;
        std::istringstream in(text);
        std::string field;
        const auto next = [&in, &field]() -> const std::string& {
            std::getline(in, field, '\x1F');
            return field;
        };
        report.exit_code = std::stoi(next());
        report.output = next();
        report.screen = next();
        report.cursor_hidden = next() == "1";
        report.ended = std::stoull(next());
        report.intro_bar = next();
        return report;
    }
};

// The picture, by name, or the section list with what its selected row shows.
std::string picture_name(const screen::ScreenImage& grid) {
    if (grid == content::menu_screen()) return "main menu, empty track";
    if (grid == content::closing_screen()) return "closing";
    if (grid == content::list_screen()) return "list, no rows";
    bool list = true;
    for (int r = 1; r <= 15; ++r) list &= row(grid, r) == row(content::list_screen(), r);
    if (list) return "list, row 18 " + list_row(grid, positions::list::selected_row);
    return "other";
}

RunReport run_and_report() {
    RunReport report;
    report.exit_code = scripted_run::run_program();
    report.output = std::string(standard_output());
    report.screen = picture_name(frames().back().grid);
    report.cursor_hidden = frames().back().cursor.shape == screen::CursorShape::hidden;
    report.ended = now();
    for (const Frame& frame : frames()) {
        if (frame.time == 0) report.intro_bar = row(frame.grid, 23, 17, 64);
    }
    return report;
}

// The same, in a child process that first calls `prepare` (dropping privileges, limits).
RunReport run_in_child(void (*prepare)()) {
    const child::Outcome outcome = child::run([prepare](child::Outcome& out) {
        prepare();
        out.said = run_and_report().text();
        out.exit_code = 0;
    });
    EXPECT_EQ(outcome.exit_code, 0) << "the child did not finish";
    return outcome.exit_code == 0 ? RunReport::from_text(outcome.said) : RunReport{};
}

void expect_runtime_error(const RunReport& report, int code) {
    EXPECT_EQ(report.exit_code, code);
    EXPECT_TRUE(is_runtime_error_message(report.output, code)) << report.output;
    EXPECT_TRUE(report.cursor_hidden) << "the cursor was given back although the shutdown did not run";
}

// The shipped catalog as the extraction copies it: the executable's last tail-length bytes.
std::string shipped_copy(const std::string& executable) {
    return executable.substr(executable.size() - static_cast<std::size_t>(catalog::tail_length));
}

// A stand-in executable whose last tail-length bytes are `copy`.
void write_executable_ending_with(const std::string& copy) {
    ASSERT_EQ(copy.size(), static_cast<std::size_t>(catalog::tail_length));
    ASSERT_TRUE(scratch::write_stand_in_executable("Zud-04.Exe", std::string(14, '\0') + copy, 512));
}

using FaultTable = CatalogFixture;

// ---- the catalog file cannot be written ------------------------------------------------------------

TEST_F(FaultTable, ACatalogFileThatCannotBeCreatedEndsTheRunWith103AtTheMainMenu) {
    child::open_to_everyone(directory.string());
    struct Case {
        const char* what;
        void (*plant)();
    } const cases[] = {
        {"a read-only Zud4.Dat",
         [] {
             write_file("Zud4.Dat", "protected");
             fs::permissions("Zud4.Dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         }},
        {"a directory named Zud4.Dat", [] { fs::create_directory("Zud4.Dat"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("Zud4.Dat");
        c.plant();
        key(ms(8000), enter);  // never read
        const RunReport report = run_in_child(child::become_unprivileged);
        expect_runtime_error(report, 103);
        EXPECT_EQ(report.ended, ms(7000));  // at the first letter of the label, before any key
        EXPECT_EQ(report.screen, "main menu, empty track");
        EXPECT_EQ(report.intro_bar, row(content::intro_screen(), 23, 17, 64));  // neither caption nor bar
        EXPECT_TRUE(fs::is_directory("Zud4.Dat") || read_file("Zud4.Dat") == "protected");
        scripted::reset();
    }
}

// Started under another name or from another directory: the main menu's first check ends the run
// as the intro's pause ends, before any key is read, and the copy of zeros stays behind.
TEST_F(FaultTable, WithoutItsExecutableTheRunEndsWith103AtTheMainMenu) {
    fs::remove("Zud-04.Exe");
    key(ms(8000), enter);
    EXPECT_EQ(scripted_run::run_program(), 103);
    EXPECT_TRUE(is_runtime_error_message(standard_output(), 103)) << standard_output();
    EXPECT_EQ(scripted::now(), ms(7000));
    EXPECT_EQ(read_file("Zud4.Dat"), std::string(static_cast<std::size_t>(catalog::tail_length), '\0'));
    // Neither caption nor bar: row 23 is the intro picture's own.
    const Frame* intro_frame = nullptr;
    for (const Frame& frame : frames()) {
        if (frame.time == 0) intro_frame = &frame;
    }
    ASSERT_NE(intro_frame, nullptr);
    EXPECT_EQ(row(intro_frame->grid, 23, 1, 80), row(content::intro_screen(), 23, 1, 80));
    EXPECT_EQ(frames().back().cursor.shape, screen::CursorShape::hidden);
}

TEST_F(FaultTable, ADiskThatFillsDuringTheExtractionEndsTheRunWith101AtTheMainMenu) {
    constexpr rlim_t room = 1000;  // bytes the disk takes: a file-size limit stands in for it
    const RunReport report = run_in_child([] {
        std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of ending the process
        const rlimit limit{room, room};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    expect_runtime_error(report, 101);
    EXPECT_EQ(report.ended, ms(7000));
    EXPECT_EQ(report.screen, "main menu, empty track");
    // The bar stopped at its redraw for byte 1001, the first write that failed; column 64 keeps
    // the intro's blank.
    EXPECT_EQ(report.intro_bar, ".,(extract1ng dat fil3- " + std::string(7, ':') + std::string(9, '\xFA') + " 46%),. ");
    EXPECT_EQ(read_file("Zud4.Dat"), shipped_copy(read_file("Zud-04.Exe")).substr(0, room));
}

// ---- the catalog file goes away, or cannot go -------------------------------------------------------

TEST_F(FaultTable, ACatalogDeletedBeforeAnEntryOrBeforeShutdownEndsTheRunWith2) {
    struct Case {
        const char* what;
        int keys_before;  // Enter on the main menu, then on the list: how far the run gets first
        std::uint8_t last_key;
        std::string screen;
    } const cases[] = {
        {"deleted while the list waits, then an entry opened", 1, enter,
         "list, row 18 .,(01 " + std::string(9, '\xFA') + "editorial),."},
        // The closing picture was put before the delete failed; the cursor stays hidden.
        {"deleted while the main menu waits, then Esc", 0, esc, "closing"},
        // The list's picture is up, but the failed load drew no row into it.
        {"deleted while the main menu waits, then a section opened", 0, enter, "list, no rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scripted::reset();
        Micros t = menu_ready;
        for (int i = 0; i < c.keys_before; ++i) key(t += step, enter);
        action(t + step / 2, [] { fs::remove("Zud4.Dat"); });
        key(t += step, c.last_key);
        const RunReport report = run_and_report();
        expect_runtime_error(report, 2);
        EXPECT_EQ(report.screen, c.screen);
        EXPECT_FALSE(fs::exists("Zud4.Dat"));
    }
}

TEST_F(FaultTable, ACatalogWhoseDirectoryTurnedReadOnlyIsNotDeletedAndTheRunEndsWith5) {
    // The user's own directory, which the user makes read-only while the main menu waits.
    const fs::path home = directory / "home";
    fs::create_directory(home);
    fs::copy_file("Zud-04.Exe", home / "Zud-04.Exe");
    ASSERT_EQ(::chown(home.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chown((home / "Zud-04.Exe").c_str(), nobody, nobody), 0);
    child::open_to_everyone(directory.string());
    action(menu_ready + step / 2, [] { ::chmod(".", 0555); });
    key(menu_ready + step, esc);
    const RunReport report = run_in_child([] {
        if (::chdir("home") != 0) ::_exit(251);
        child::become_unprivileged();
    });
    expect_runtime_error(report, 5);
    EXPECT_EQ(report.screen, "closing");
    EXPECT_EQ(read_file("home/Zud4.Dat"), shipped_copy(read_file("Zud-04.Exe")));
}

// ---- odd catalogs and a planted link: the run goes on ------------------------------------------------

// Enter on the first item and on the first entry, then Esc out of viewer, list and main menu.
void open_intro_entry_and_leave() {
    Micros t = menu_ready;
    key(t += step, enter);
    key(t += step, enter);
    for (int i = 0; i < 3; ++i) key(t += step, esc);
}

// What the run showed on the way: rows 18 and 19 of the first list, and the viewer's title field.
struct Seen {
    std::string list_row_18;
    std::string list_row_19;
    std::string viewer_title;
    friend bool operator==(const Seen&, const Seen&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Seen& seen) {
        return out << "[" << seen.list_row_18 << "] [" << seen.list_row_19 << "] [" << seen.viewer_title << "]";
    }
};

Seen seen_on_the_way() {
    Seen seen;
    for (const Frame& frame : frames()) {
        if (seen.list_row_18.empty() && picture_name(frame.grid).starts_with("list, row 18")) {
            seen.list_row_18 = list_row(frame.grid, positions::list::selected_row);
            seen.list_row_19 = list_row(frame.grid, positions::list::selected_row + 1);
        }
        if (seen.viewer_title.empty() && row(frame.grid, 1) == row(content::viewer_screen(), 1)) {
            seen.viewer_title = row(frame.grid, 7, 18, 47);
        }
    }
    return seen;
}

std::string entry_row(int number, std::string_view title) {
    const std::string cut(title.substr(0, 18));
    return ".,(0" + std::to_string(number) + " " + std::string(18 - cut.size(), '\xFA') + cut + "),.";
}

// The viewer's title field (row 7, columns 18-47) with `title` written over the frame.
std::string title_on_frame(std::string_view title) {
    std::string field = row(content::viewer_screen(), 7, 18, 47);
    return field.replace(0, title.size(), title);
}

void expect_normal_end(int exit_code) {
    EXPECT_EQ(exit_code, 0);
    EXPECT_TRUE(standard_output().empty()) << standard_output();
    EXPECT_EQ(frames().back().grid, content::closing_screen());
    EXPECT_EQ(frames().back().cursor.shape, screen::CursorShape::underline);
    EXPECT_FALSE(fs::exists("Zud4.Dat"));
}

// ".", a filler line and `catalog`, as many bytes as the extraction copies.
std::string copy_with_catalog(const std::string& catalog) {
    const std::size_t tail = static_cast<std::size_t>(catalog::tail_length);
    return ".\r\n" + std::string(tail - 5 - catalog.size(), 'x') + "\r\n" + catalog;
}

TEST_F(FaultTable, OddCatalogsAreReadByTheirRulesAndTheRunGoesOn) {
    const std::string shipped = shipped_copy(read_file("Zud-04.Exe"));
    const std::string first_title = "editorial";  // the shipped "intro" entry 1
    // LF-only line ends: the catalog is one long line and no section is found.
    std::string lf_only = std::regex_replace(shipped, std::regex("\r\n"), "\n");
    lf_only.insert(1, shipped.size() - lf_only.size(), 'x');
    // A Ctrl-Z in place of the second entry's marker: nothing after it exists.
    std::string ctrl_z_middle = shipped;
    ctrl_z_middle[shipped.find(marker, shipped.find(marker) + 2)] = '\x1A';
    // A line of 300 characters before the key, and a title of 300.
    const std::string long_lines =
        copy_with_catalog(std::string(300, '-') + "\r\nintro\r\n" + std::string(marker) + "\r\n" +
                          std::string(300, 'T') + "\r\nthe editors\r\nspeaks\r\n17\r\n");
    struct Case {
        const char* what;
        std::string copy;
        Seen seen;
    } const cases[] = {
        {"LF-only line ends", lf_only, {entry_row(1, ""), entry_row(2, ""), title_on_frame("")}},
        {"a Ctrl-Z in the middle",
         ctrl_z_middle,
         {entry_row(1, first_title), entry_row(2, ""), title_on_frame(first_title)}},
        {"lines longer than 255 characters",
         long_lines,
         {entry_row(1, std::string(18, 'T')), entry_row(2, ""), title_on_frame(std::string(30, 'T'))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scripted::reset();
        write_executable_ending_with(c.copy);
        open_intro_entry_and_leave();
        expect_normal_end(scripted_run::run_program());
        EXPECT_EQ(seen_on_the_way(), c.seen);
    }
}

TEST_F(FaultTable, ALineCountThatIsNoNumberEndsTheRunWith106) {
    write_executable_ending_with(
        copy_with_catalog(crlf_lines({"intro", marker, "editorial", "the editors", "the editor speaks", "12abc", marker,
                                      "read me", "the editors", "keys", "35"})));
    key(ms(8000), enter);  // the first main-menu item: the intro section
    key(ms(9000), enter);  // its first entry
    const RunReport report = run_and_report();
    expect_runtime_error(report, 106);
    EXPECT_TRUE(fs::exists("Zud4.Dat"));
    // The list stays as it was when its entry was chosen.
    EXPECT_EQ(report.screen, "list, row 18 " + entry_row(1, "editorial"));
}

TEST_F(FaultTable, ALinkPlantedAsTheCatalogIsReplacedAndItsTargetLeftAlone) {
    write_file("elsewhere", "not yours");
    fs::create_symlink("elsewhere", "Zud4.Dat");
    open_intro_entry_and_leave();
    expect_normal_end(scripted_run::run_program());
    EXPECT_EQ(read_file("elsewhere"), "not yours");
    EXPECT_FALSE(fs::is_symlink("Zud4.Dat"));
    EXPECT_EQ(seen_on_the_way().list_row_18, entry_row(1, "editorial"));  // the catalog was read as shipped
}

}  // namespace
