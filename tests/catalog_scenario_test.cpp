// The catalog in whole runs of the program: the intro's bar, the catalog file's life, and the
// runtime errors its failures end in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "catalog_tail.hpp"
#include "content/content.hpp"
#include "tests/support/catalog_fixture.hpp"
#include "console/scripted/scripted_host.hpp"

namespace {

namespace fs = std::filesystem;
using namespace scripted;
using CatalogScenario = CatalogFixture;

constexpr Micros menu_waits = ms(7500);  // after the intro's pause, before any key

// The picture the intro pause shows: the last frame of the program's first instant.
const Frame& intro_frame() {
    const Frame* found = nullptr;
    for (const Frame& frame : frames()) {
        if (frame.time == 0) found = &frame;
    }
    return *found;
}

std::string row_text(const screen::ScreenImage& grid, int row, int from, int to) {
    std::string text;
    for (int column = from; column <= to; ++column) text += static_cast<char>(grid[screen::cell_offset(column, row)]);
    return text;
}

void expect_runtime_error(std::string_view number) {
    const std::regex message("Runtime error " + std::string(number) + " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
    EXPECT_TRUE(std::regex_match(std::string(standard_output()), message)) << standard_output();
}

// An executable whose last tail_length bytes are ".", CR LF, a filler line and `catalog`.
void write_executable_with_catalog(const std::string& catalog_text) {
    const std::size_t tail = static_cast<std::size_t>(catalog::tail_length);
    ASSERT_LE(catalog_text.size() + 5, tail);
    const std::string filler(tail - 5 - catalog_text.size(), 'x');
    std::ofstream out("Zud-04.Exe", std::ios::binary | std::ios::trunc);
    out << std::string(512, '\x90') << std::string(14, '\0') << ".\r\n" << filler << "\r\n" << catalog_text;
}

TEST_F(CatalogScenario, TheIntroShowsTheFullBarAndANormalEndDeletesTheCatalog) {
    const std::string executable = read_file("Zud-04.Exe");
    std::string copy_while_running;
    action(menu_waits, [&] { copy_while_running = read_file("Zud4.Dat"); });
    key(ms(8000), esc);
    EXPECT_EQ(run_program(), 0);

    EXPECT_EQ(copy_while_running, executable.substr(executable.size() - catalog::tail_length));
    EXPECT_FALSE(fs::exists("Zud4.Dat"));

    const screen::ScreenImage& intro = intro_frame().grid;
    EXPECT_EQ(row_text(intro, 23, 17, 64), ".,(extract1ng dat fil3- ::::::::::::::::" " 100%),.");
    EXPECT_EQ(row_text(intro, 23, 1, 16), row_text(content::intro_screen(), 23, 1, 16));
    EXPECT_EQ(row_text(intro, 1, 1, 80), row_text(content::intro_screen(), 1, 1, 80));
}

// Started under another name or from another directory: the main menu's first check ends the run
// as the intro's pause ends, before any key is read, and the copy of zeros stays behind.
TEST_F(CatalogScenario, WithoutItsExecutableTheRunEndsWith103AtTheMainMenu) {
    fs::remove("Zud-04.Exe");
    key(ms(8000), enter);
    EXPECT_EQ(run_program(), 103);
    expect_runtime_error("103");
    EXPECT_EQ(scripted::now(), ms(7000));
    EXPECT_EQ(read_file("Zud4.Dat"), std::string(static_cast<std::size_t>(catalog::tail_length), '\0'));
    // Neither caption nor bar: row 23 is the intro picture's own.
    EXPECT_EQ(row_text(intro_frame().grid, 23, 1, 80), row_text(content::intro_screen(), 23, 1, 80));
    EXPECT_EQ(frames().back().cursor.shape, screen::CursorShape::hidden);
}

TEST_F(CatalogScenario, ACatalogDeletedWhileTheMenuWaitsEndsTheRunWith2) {
    action(menu_waits, [] { fs::remove("Zud4.Dat"); });
    key(ms(8000), enter);
    EXPECT_EQ(run_program(), 2);
    expect_runtime_error("002");
    // The list's picture is up, but the failed load drew no row into it.
    EXPECT_EQ(frames().back().grid, content::list_screen());
    EXPECT_EQ(frames().back().cursor.shape, screen::CursorShape::hidden);
    EXPECT_FALSE(fs::exists("Zud4.Dat"));
}

TEST_F(CatalogScenario, ALineCountThatIsNoNumberEndsTheRunWith106) {
    write_executable_with_catalog(crlf_lines({"intro", marker, "editorial", "the editors", "the editor speaks", "12abc",
                                              marker, "read me", "the editors", "keys", "35"}));
    key(ms(8000), enter);  // the first main-menu item: the intro section
    key(ms(9000), enter);  // its first entry
    EXPECT_EQ(run_program(), 106);
    expect_runtime_error("106");
    EXPECT_TRUE(fs::exists("Zud4.Dat"));
    // The list stays as it was when its entry was chosen.
    EXPECT_EQ(row_text(frames().back().grid, 18, 27, 53), ".,(01 " + std::string(9, '\xFA') + "editorial),.");
}

}  // namespace
