// The key scripts behind the pictures land on the screens they are named for: a key that arrives
// too early is flushed by the menu, the list or the viewer, and the picture silently shows the
// wrong moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "content/content.hpp"
#include "shell/shell.hpp"
#include "tests/support/program_fixture.hpp"
#include "tests/support/screen_text.hpp"
#include "tools/pictures/shot_runner.hpp"
#include "tools/pictures/shots.hpp"

namespace {

const pictures::Shot& shot_named(std::string_view name) {
    for (const pictures::Shot& shot : pictures::all_shots()) {
        if (shot.name == name) return shot;
    }
    ADD_FAILURE() << "no shot named " << name;
    return pictures::all_shots().front();
}

bool rows_match(const screen::ScreenImage& grid, const screen::ScreenImage& picture, int from, int to) {
    const auto begin = screen::cell_offset(1, from);
    const auto end = screen::cell_offset(1, to + 1);
    return std::memcmp(grid.data() + begin, picture.data() + begin, end - begin) == 0;
}

// The viewer shows the article of `section_key`, entry `entry`, from its first line: rows 10-24
// hold its lines 2-16 (row 9 carries the frame's marks over line 1).
void expect_article_window(const screen::ScreenImage& grid, std::string_view section_key, std::uint16_t entry) {
    const auto ref = content::find_article(section_key, entry);
    ASSERT_TRUE(ref.has_value()) << section_key << " " << entry;
    const std::uint8_t* first_line = content::unit(ref->unit).bytes + ref->first_line * content::line_bytes;
    const auto window = screen::cell_offset(1, 10);
    EXPECT_EQ(std::memcmp(grid.data() + window, first_line + content::line_bytes, 15 * content::line_bytes), 0)
        << section_key << " entry " << entry;
}

class PictureShotTest : public ProgramFixture {};

TEST_F(PictureShotTest, StartAndEndScreens) {
    const scripted::Frame intro = pictures::run_shot(shot_named("intro"));
    EXPECT_TRUE(rows_match(intro.grid, content::intro_screen(), 1, 22));
    EXPECT_EQ(screen_text::row(intro.grid, 23, 41, 64),
              "::::::::::::::::"
              " 100%),.");
    // Kept as the pause begins: the next screen comes only when the pause is over.
    const auto& frames = scripted::frames();
    const auto next = std::find_if(frames.begin(), frames.end(), [&](const auto& f) { return f.time > intro.time; });
    ASSERT_NE(next, frames.end());
    EXPECT_GE(next->time - intro.time, scripted::ms(shell::intro_pause_ms));

    const scripted::Frame menu = pictures::run_shot(shot_named("main_menu"));
    EXPECT_EQ(screen_text::row(menu.grid, 18, 37, 43), " intr0 ");

    const scripted::Frame help = pictures::run_shot(shot_named("help"));
    EXPECT_TRUE(rows_match(help.grid, content::help_screen(), 1, 25));

    const scripted::Frame closing = pictures::run_shot(shot_named("closing"));
    EXPECT_TRUE(rows_match(closing.grid, content::closing_screen(), 1, 25));
    EXPECT_EQ(closing.cursor.shape, screen::CursorShape::underline);
}

TEST_F(PictureShotTest, TheArticlesListAndOneArticle) {
    const scripted::Frame list = pictures::run_shot(shot_named("section_list"));
    EXPECT_EQ(screen_text::row(list.grid, 16, 30, 31), "01");
    EXPECT_EQ(screen_text::row(list.grid, 18, 30, 31), "03");
    EXPECT_EQ(screen_text::row(list.grid, 20, 30, 31), "05");

    expect_article_window(pictures::run_shot(shot_named("article")).grid, "arti", 3);
}

TEST_F(PictureShotTest, EachArtPieceOpensInTheViewer) {
    for (std::uint16_t piece = 1; piece <= pictures::art_piece_count; ++piece) {
        const std::string name = (piece < 10 ? "art_0" : "art_") + std::to_string(piece);
        expect_article_window(pictures::run_shot(shot_named(name)).grid, "asc11", piece);
    }
}

}  // namespace
