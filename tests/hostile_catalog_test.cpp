// Whole runs in a hostile directory: the catalog file's name taken by a pipe, a link to a device
// or another file's hard link, made read-only for root as for anyone, and host calls failing at
// chosen moments (files/fault_injection.hpp). Each run ends, with the system's own runtime error
// or normally, and the files that were not the reader's stay as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "catalog_tail.hpp"
#include "hosts/scripted/scripted_host.hpp"
#include "content/content.hpp"
#include "files/fault_injection.hpp"
#include "tests/support/fault_injection_fixture.hpp"
#include "tests/support/runtime_error.hpp"
#include "tests/support/child_process.hpp"
#include "tools/scripted_run/scripted_run.hpp"

namespace {

namespace fs = std::filesystem;
using namespace scripted;
using fault_injection::Call;

constexpr Micros step = ms(3000);

using HostileCatalog = FaultInjectionFixture;

// The exit code and standard output of a whole run, in a child that gives up after ten seconds
// (exit code -14), so that a run that hangs fails the test instead of holding it.
struct Ending {
    int exit_code = -1;
    std::string output;
};

Ending run_in_child(bool unprivileged = false) {
    const child::Outcome outcome = child::run([unprivileged](child::Outcome& out) {
        ::alarm(10);
        if (unprivileged) child::become_unprivileged();
        out.exit_code = scripted_run::run_program();
        out.said = std::string(standard_output());
    });
    return Ending{outcome.exit_code, outcome.said};
}

bool runtime_error(const Ending& ending, int number) {
    return ending.exit_code == number && is_runtime_error_message(ending.output, number);
}

// Enter on the main menu's first item, then Esc out of the list and the main menu.
void open_a_list_and_leave() {
    key(menu_ready + step, enter);
    key(menu_ready + 2 * step, esc);
    key(menu_ready + 3 * step, esc);
}

std::string mode_of(const char* name) {
    struct stat status {};
    return ::lstat(name, &status) == 0 ? std::to_string(status.st_mode & 07777) : "gone";
}

TEST_F(HostileCatalog, ANameThatHoldsNoRegularFileEndsTheRunWithItsRuntimeErrorAndNeverHangs) {
    write_file("notes", "someone's notes");
    struct Case {
        const char* what;
        Micros at;  // 0: planted before the start; otherwise swapped in while the main menu waits
        std::function<void()> plant;
        int number;  // 103 when the create was refused (every write then finds no open file)
    } const cases[] = {
        {"a pipe before the start", 0, [] { ::mkfifo("Zud4.Dat", 0666); }, 103},
        {"a pipe at the main menu", menu_ready + step / 2,
         [] {
             fs::remove("Zud4.Dat");
             ::mkfifo("Zud4.Dat", 0666);
         },
         5},
        {"a link to a device that never ends, at the main menu", menu_ready + step / 2,
         [] {
             fs::remove("Zud4.Dat");
             fs::create_symlink("/dev/zero", "Zud4.Dat");
         },
         5},
        {"a link to someone's file, at the main menu", menu_ready + step / 2,
         [] {
             fs::remove("Zud4.Dat");
             fs::create_symlink("notes", "Zud4.Dat");
         },
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scripted::reset();
        fs::remove("Zud4.Dat");
        if (c.at == 0) {
            c.plant();
        } else {
            action(c.at, c.plant);
        }
        open_a_list_and_leave();
        const Ending ending = run_in_child();
        EXPECT_TRUE(runtime_error(ending, c.number)) << ending.exit_code << " " << ending.output;
        EXPECT_TRUE(fs::exists(fs::symlink_status("Zud4.Dat"))) << "left as found: the run ended before the delete";
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status("Zud4.Dat")));
    }
    EXPECT_EQ(read_file("notes"), "someone's notes");
}

TEST_F(HostileCatalog, AHardLinkNamedLikeTheCatalogIsReplacedAndTheOtherFileKeepsItsContent) {
    write_file("victim.txt", "someone's notes");
    fs::create_hard_link("victim.txt", "Zud4.Dat");
    open_a_list_and_leave();
    EXPECT_EQ(scripted_run::run_program(), 0);
    EXPECT_EQ(frames().back().grid, content::closing_screen());
    EXPECT_EQ(read_file("victim.txt"), "someone's notes");
    EXPECT_EQ(fs::hard_link_count("victim.txt"), 1U);
    EXPECT_FALSE(fs::exists("Zud4.Dat"));
}

// The PC's read-only attribute binds everyone: root, whom the host lets write any file, as
// much as an ordinary user.
TEST_F(HostileCatalog, AReadOnlyCatalogFileStaysAsItIsForRootAndForAnOrdinaryUser) {
    child::open_to_everyone(directory.string());
    for (const bool unprivileged : {false, true}) {
        SCOPED_TRACE(unprivileged ? "as nobody" : "as the test's user (root on the test machines)");
        {
            SCOPED_TRACE("read-only before the start: not replaced, 103 at the main menu");
            scripted::reset();
            fs::remove("Zud4.Dat");
            write_file("Zud4.Dat", "protected");
            ::chmod("Zud4.Dat", 0444);
            key(ms(8000), enter);  // never read
            const Ending ending = run_in_child(unprivileged);
            EXPECT_TRUE(runtime_error(ending, 103)) << ending.exit_code << " " << ending.output;
            EXPECT_EQ(read_file("Zud4.Dat"), "protected");
            EXPECT_EQ(mode_of("Zud4.Dat"), "292");  // 0444
        }
        {
            SCOPED_TRACE("made read-only at the main menu: not deleted, 5 at the end");
            scripted::reset();
            fs::remove("Zud4.Dat");
            action(menu_ready + step / 2, [] { ::chmod("Zud4.Dat", 0444); });
            key(menu_ready + step, esc);
            const Ending ending = run_in_child(unprivileged);
            EXPECT_TRUE(runtime_error(ending, 5)) << ending.exit_code << " " << ending.output;
            EXPECT_EQ(read_file("Zud4.Dat").size(), static_cast<std::size_t>(catalog::tail_length));
        }
    }
}

// Host calls that fail at a chosen moment of a run, in-process: the runtime error each gives.
TEST_F(HostileCatalog, HostFaultsDuringARunEndItWithTheirRuntimeErrors) {
    const Micros at_the_menu = menu_ready + step / 2;
    const Micros in_the_list = menu_ready + step + step / 2;
    struct Case {
        const char* what;
        Micros at;
        Call call;
        int error;
        int after;
        int times;
        int number;
    } const cases[] = {
        {"the disk fills after 1000 bytes of the copy", 0, Call::write, ENOSPC, 1000, 0, 101},
        {"the disk fails during the copy", 0, Call::write, EIO, 10, 1, 162},
        {"the directory refuses the catalog file", 0, Call::open, EACCES, 1, 1, 103},
        {"the catalog's read fails as the list loads", at_the_menu, Call::read, EIO, 0, 1, 162},
        {"the catalog's close fails after the list loads", at_the_menu, Call::close, EIO, 0, 1, 162},
        {"the catalog cannot be opened for an entry", in_the_list, Call::open, EACCES, 0, 1, 5},
        {"the disk is write-protected at the end", at_the_menu, Call::unlink, EROFS, 0, 1, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scripted::reset();
        fault_injection::clear();
        const auto arm = [c] { fault_injection::fail(c.call, c.error, c.after, c.times); };
        if (c.at == 0) {
            arm();
        } else {
            action(c.at, arm);
        }
        key(menu_ready + step, c.call == Call::unlink ? esc : enter);
        key(menu_ready + 2 * step, enter);
        key(menu_ready + 3 * step, esc);
        key(menu_ready + 4 * step, esc);
        key(menu_ready + 5 * step, esc);
        const int exit_code = scripted_run::run_program();
        EXPECT_TRUE(runtime_error(Ending{exit_code, std::string(standard_output())}, c.number))
            << exit_code << " " << standard_output();
    }
}

// Reads that come back short, as from a slow device, change nothing anywhere in a run.
TEST_F(HostileCatalog, ShortReadsShowTheSameRun) {
    const auto walk = [] {
        Micros t = menu_ready;
        extended_key(t += step, down);
        key(t += step, enter);
        extended_key(t += step, down);
        key(t += step, enter);
        extended_key(t += step, page_down);
        for (int i = 0; i < 3; ++i) key(t += step, esc);
    };
    walk();
    ASSERT_EQ(scripted_run::run_program(), 0);
    const std::vector<Frame> expected = frames();

    scripted::reset();
    fault_injection::limit_reads(5);
    walk();
    ASSERT_EQ(scripted_run::run_program(), 0);
    ASSERT_EQ(frames().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(frames()[i].grid, expected[i].grid) << "frame " << i;
    }
}

}  // namespace
