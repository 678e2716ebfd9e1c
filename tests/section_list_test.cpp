// The section list: which entries stand on which rows, their colours and fill, the description,
// and the selection's limits.
#include <gtest/gtest.h>

#include <string>

#include "console/console.hpp"
#include "hosts/scripted/scripted_host.hpp"
#include "content/content.hpp"
#include "content/positions.hpp"
#include "menus/menus.hpp"
#include "menus/section_list_rows.hpp"
#include "tests/support/screen_text.hpp"
#include "tools/scripted_run/scripted_run.hpp"

namespace {

using namespace scripted;
using screen_text::attribute_at;
using screen_text::row;

const std::string dot(1, static_cast<char>(250));

std::string dots(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += dot;
    return s;
}

// The list flushes the keyboard before every read, so each scripted key comes after the drawing.
class SectionListTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripted::reset();
        scripted_run::reset_all_state();
        console::start();
        console::put_screen(content::list_screen());
    }
    // A section of `count` entries titled "title N" and described "about N".
    void load(int count, int selection) {
        titles = {};
        descriptions = {};
        entry_count = static_cast<std::uint8_t>(count);
        list_selection = static_cast<std::uint8_t>(selection);
        for (int n = 1; n <= count; ++n) {
            titles[static_cast<std::size_t>(n)].assign("title " + std::to_string(n));
            descriptions[static_cast<std::size_t>(n)].assign("about " + std::to_string(n));
        }
    }
    void run_list() { choice = menus::run_section_list(titles, descriptions, entry_count, list_selection); }
    static std::string entry(int row_number) { return screen_text::list_row(console::grid(), row_number); }
    static std::string row_for(int n, const std::string& title) {
        const std::string number = (n < 10 ? "0" : "") + std::to_string(n);
        return ".,(" + number + " " + dots(18 - title.size()) + title + "),.";
    }
    static const std::string blanks;

    catalog::TitleSlots titles;
    catalog::DescriptionSlots descriptions;
    std::uint8_t entry_count = 0;
    std::uint8_t list_selection = 0;
    menus::Choice choice;  // what the list handed back
};
const std::string SectionListTest::blanks(27, ' ');

TEST_F(SectionListTest, RowsAroundTheSelection) {
    struct Case {
        int count, selection;
        int rows[5];  // the entry on rows 16-20, 0 for a blank row
    };
    const Case cases[] = {
        {1, 1, {0, 0, 1, 0, 0}},    {2, 1, {0, 0, 1, 2, 0}},  {2, 2, {0, 1, 2, 0, 0}}, {12, 10, {8, 9, 10, 11, 12}},
        {10, 10, {8, 9, 10, 0, 0}}, {12, 1, {0, 0, 1, 2, 3}}, {3, 0, {0, 0, 1, 2, 3}},  // a selection of 0 is made 1
    };
    for (const Case& c : cases) {
        SetUp();
        load(c.count, c.selection);
        key(ms(1), enter);
        run_list();
        for (int r = 0; r < 5; ++r) {
            const int n = c.rows[r];
            const std::string want = n == 0 ? blanks : row_for(n, "title " + std::to_string(n));
            EXPECT_EQ(entry(positions::list::first_row + r), want)
                << "count " << c.count << " selection " << c.selection << " row " << positions::list::first_row + r;
        }
        const int s = c.selection == 0 ? 1 : c.selection;
        const std::string description = "about " + std::to_string(s);
        EXPECT_EQ(row(console::grid(), 24, 41 - static_cast<int>(description.size()) / 2,
                      40 + static_cast<int>(description.size()) / 2 + 1)
                      .substr(0, description.size()),
                  description);
        EXPECT_EQ(choice.item, s);
        EXPECT_EQ(choice.key, enter);
    }
}

TEST_F(SectionListTest, ColoursOfTheSelectedAndTheOtherRows) {
    load(3, 2);
    key(ms(1), esc);
    run_list();
    const auto& g = console::grid();
    EXPECT_EQ(attribute_at(g, 27, 18), 0x05);  // ".,(" of the selected row
    EXPECT_EQ(attribute_at(g, 30, 18), 0x0F);  // its number and title
    EXPECT_EQ(attribute_at(g, 51, 18), 0x05);
    EXPECT_EQ(attribute_at(g, 27, 17), 0x01);
    EXPECT_EQ(attribute_at(g, 40, 19), 0x07);
    EXPECT_EQ(attribute_at(g, 41, 24), 0x0F);  // the description
    EXPECT_EQ(choice.key, esc);
}

TEST_F(SectionListTest, BlanksCarryWhateverColourWasCurrent) {
    load(3, 1);
    extended_key(ms(1), down);
    key(ms(10), enter);
    run_list();
    // The first pass ended on row 20's "),." in colour 1, so the second pass blanked row 16 in it.
    EXPECT_EQ(entry(16), blanks);
    EXPECT_EQ(attribute_at(console::grid(), 30, 16), 0x01);
    // Row 20 was blanked after row 19's "),." too.
    EXPECT_EQ(attribute_at(console::grid(), 30, 20), 0x01);

    // With nothing below the selection, row 19 is blanked in the colour 7 set after row 18.
    SetUp();
    load(1, 1);
    key(ms(1), enter);
    run_list();
    EXPECT_EQ(attribute_at(console::grid(), 30, 19), 0x07);
}

TEST_F(SectionListTest, TitlesAreRightJustifiedInEighteenColumns) {
    const std::pair<std::string, std::string> cases[] = {
        {"exactly eighteen!!", "exactly eighteen!!"},
        {"short", dots(13) + "short"},
        {"", dots(18)},
        {"a title of twenty-six chars", "a title of twenty-"},
    };
    for (const auto& [title, shown] : cases) {
        EXPECT_EQ(menus::right_justify(title, 18, static_cast<char>(250)).view(), shown);
    }
}

TEST_F(SectionListTest, SelectionStopsAtBothEndsAndMovesWithCapitals) {
    load(3, 1);
    Micros t = 0;
    for (const std::uint8_t k : {up, up}) extended_key(t += ms(10), k);
    key(t += ms(10), 'P');  // capital P is Down's code
    for (int i = 0; i < 4; ++i) extended_key(t += ms(10), down);
    key(t += ms(10), 'H');
    extended_key(t += ms(10), f1);  // nothing here
    key(t += ms(10), enter);
    run_list();
    EXPECT_EQ(choice.item, 2);
    EXPECT_EQ(entry(18), row_for(2, "title 2"));
}

TEST_F(SectionListTest, KeysTypedWhileDrawingAreFlushedBeforeEveryRead) {
    load(5, 1);
    extended_key(0, down);
    extended_key(0, down);
    key(0, enter);
    // The first read flushed all three keys, so the list is still waiting when the script ends.
    EXPECT_THROW(run_list(), ScriptExhausted);
    EXPECT_EQ(list_selection, 1);
}

TEST_F(SectionListTest, ALongDescriptionCoversTheBrackets) {
    load(1, 1);
    const std::string long_text(78, 'L');
    descriptions[1].assign(long_text);
    key(ms(1), enter);
    run_list();
    EXPECT_EQ(row(console::grid(), 24, 2, 79), long_text);
    EXPECT_EQ(row(console::grid(), 24, 80, 80), row(content::list_screen(), 24, 80, 80));
}

TEST_F(SectionListTest, AnEmptyDescriptionLeavesTheRowBlank) {
    load(1, 1);
    descriptions[1].clear();
    key(ms(1), enter);
    run_list();
    EXPECT_EQ(row(console::grid(), 24, 4, 75), std::string(72, ' '));
}

}  // namespace
