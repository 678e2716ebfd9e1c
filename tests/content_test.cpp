// The compiled magazine against the shape the code relies on: units and the article table,
// pictures and their fixed marks, and the executable's tail.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "catalog_tail.hpp"
#include "content/article_table.hpp"
#include "content/content.hpp"
#include "content/positions.hpp"
#include "tests/support/screen_text.hpp"

namespace {

using screen_text::attribute_at;
using screen_text::row;

// For each unit, the runs sorted by first line must follow one another with no gap or overlap and
// together cover the unit's lines. Each article has at least 16 lines, ends inside its unit, and
// is found again by find_article at the same unit and first line.
TEST(ArticleTable, EveryUnitIsFilledByItsRunsAndEveryCountFitsItsUnit) {
    // Indexed by unit number from 1, so slot 0 stays unused.
    std::array<int, content::unit_count + 1> next_line{};  // where the next run must start
    for (int unit = 1; unit <= content::unit_count; ++unit) {
        // Runs in stored order.
        std::vector<const content::ArticleTableRow*> runs;
        for (const auto& r : content::article_table) {
            if (r.unit == unit) runs.push_back(&r);
        }
        std::sort(runs.begin(), runs.end(), [](auto* a, auto* b) { return a->first_line < b->first_line; });
        for (const auto* r : runs) {
            EXPECT_EQ(r->first_line, next_line[static_cast<std::size_t>(unit)]) << r->key << " " << r->entry;
            next_line[static_cast<std::size_t>(unit)] += r->run;
            EXPECT_LE(r->first_line + r->count, content::unit(unit).lines) << r->key << " " << r->entry;
            EXPECT_GE(r->count, 16) << r->key << " " << r->entry;
            const auto found = content::find_article(r->key, r->entry);
            ASSERT_TRUE(found.has_value()) << r->key << " " << r->entry;
            EXPECT_EQ(*found, (content::ArticleRef{r->unit, r->first_line}));
        }
        EXPECT_EQ(next_line[static_cast<std::size_t>(unit)], content::unit(unit).lines) << "unit " << unit;
        // The unit's line count must agree with unit_lines, which is indexed from 0.
        EXPECT_EQ(content::unit(unit).lines, content::unit_lines[static_cast<std::size_t>(unit - 1)]);
    }
}

// Keys match whole and case-sensitively: "art", "ARTI" and "arti " all fail. So do an empty key
// and entry numbers the key does not have.
TEST(ArticleTable, FindArticleMatchesKeysWholeAndExactly) {
    EXPECT_EQ(content::find_article("arti", 5), (content::ArticleRef{7, 231}));
    EXPECT_EQ(content::find_article("packs", 1), (content::ArticleRef{2, 231}));
    EXPECT_EQ(content::find_article("intro", 2), (content::ArticleRef{2, 266}));
    for (const auto& [key, entry] :
         {std::pair{"packs", 2}, {"bb5", 0}, {"art", 1}, {"ARTI", 1}, {"arti ", 1}, {"asc11", 13}, {"", 1}}) {
        EXPECT_FALSE(content::find_article(key, static_cast<std::uint16_t>(entry)).has_value()) << key << " " << entry;
    }
}

TEST(StoredContent, NoCellBlinksAndPicturesKeepTheirBlocksShape) {
    // Each header holds three little-endian 16-bit words: width 80, the row count, and the byte
    // size at two bytes a cell. For the closing screen that is 80 * 25 * 2 = 4000.
    const auto check_block = [](const auto& block, int rows, const char* name) {
        EXPECT_EQ(block.header[0] | block.header[1] << 8, 80) << name;
        EXPECT_EQ(block.header[2] | block.header[3] << 8, rows) << name;
        EXPECT_EQ(block.header[4] | block.header[5] << 8, 80 * rows * 2) << name;
        // Odd offsets are attributes; none may carry the blink bit 0x80.
        for (std::size_t i = 1; i < block.shown.size(); i += 2) ASSERT_EQ(block.shown[i] & 0x80, 0) << name << " " << i;
        // Every hidden cell must be a space (0x20) with attribute 0x0F.
        for (std::size_t i = 0; i < block.hidden.size(); i += 2) {
            ASSERT_EQ(block.hidden[i], 0x20) << name;
            ASSERT_EQ(block.hidden[i + 1], 0x0F) << name;
        }
    };
    check_block(content::intro_block, 100, "intro");
    check_block(content::menu_block, 100, "menu");
    check_block(content::list_block, 100, "list");
    check_block(content::help_block, 100, "help");
    check_block(content::closing_block, 25, "closing");
    check_block(content::viewer_block, 100, "viewer");
    for (int unit = 1; unit <= content::unit_count; ++unit) {
        const auto u = content::unit(unit);
        // Unit text gets the same blink check over all lines * line_bytes bytes.
        for (std::size_t i = 1; i < u.lines * content::line_bytes; i += 2) ASSERT_EQ(u.bytes[i] & 0x80, 0) << unit;
    }
}

TEST(StoredContent, PicturesCarryTheMarksTheCodeDrawsOn) {
    namespace menu_at = positions::menu;
    namespace list_at = positions::list;
    namespace viewer_at = positions::viewer;
    // Every mark the code draws on must sit in the stored pictures at its position: the menu's
    // track is 56 blanks between '[' and ']', and each row inside the list box is 29 blanks.
    const auto& menu = content::menu_screen();
    EXPECT_EQ(row(menu, menu_at::track_row, menu_at::track_open, menu_at::track_open), "[");
    EXPECT_EQ(row(menu, menu_at::track_row, menu_at::track_close, menu_at::track_close), "]");
    EXPECT_EQ(row(menu, menu_at::track_row, menu_at::track_first, menu_at::track_last), std::string(56, ' '));
    const auto& list = content::list_screen();
    EXPECT_EQ(row(list, list_at::description_row, list_at::description_open, list_at::description_open) +
                  row(list, list_at::description_row, list_at::description_close, list_at::description_close),
              "[]");
    for (int r = list_at::first_row; r <= list_at::last_row; ++r) {
        EXPECT_EQ(row(list, r, list_at::box_left + 1, list_at::box_right - 1), std::string(29, ' ')) << r;
    }
    const auto& viewer = content::viewer_screen();
    for (const positions::At field : {viewer_at::author, viewer_at::title}) {
        // From field_dots_column through field_dots more columns: 26 dots, then ']'.
        EXPECT_EQ(
            row(viewer, field.row, viewer_at::field_dots_column, viewer_at::field_dots_column + viewer_at::field_dots),
            std::string(26, '.') + "]");
    }
    EXPECT_EQ(row(viewer, viewer_at::percent_sign.row, viewer_at::percent_sign.column, viewer_at::percent_sign.column),
              "%");
    EXPECT_EQ(row(viewer, viewer_at::line_numbers_open.row, viewer_at::line_numbers_open.column,
                  viewer_at::line_numbers_open.column + 8),
              "[   /   ]");
    const positions::At colon = viewer_at::colon_mark;
    const positions::At corner = viewer_at::corner_mark;
    EXPECT_EQ(row(viewer, colon.row, colon.column, colon.column), ":");
    EXPECT_EQ(attribute_at(viewer, colon.column, colon.row), 0x01);
    EXPECT_EQ(row(viewer, corner.row, corner.column, corner.column + 5), "|____|");
    EXPECT_EQ(attribute_at(viewer, corner.column, corner.row), 0x07);
    const auto& intro = content::intro_screen();
    // Across columns 17 to 65 of the intro's row 23, the background bits (mask 0x70) must all be
    // 0.
    for (int c = 17; c <= 65; ++c) EXPECT_EQ(attribute_at(intro, c, 23) & 0x70, 0) << c;
    const auto& closing = content::closing_screen();
    // Rows 21 to 25 of the closing screen may hold only spaces and zero bytes.
    for (int r = 21; r <= 25; ++r)
        EXPECT_EQ(row(closing, r).find_first_not_of(std::string(" \0", 2)), std::string::npos);
}

// Reads the generated tail.bin whole, in binary mode.
std::string read_tail() {
    std::ifstream in(std::string(ZUD_GENERATED_DIR) + "/tail.bin", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The tail is 14 zero bytes, a 59-byte banner naming Zud4.Dat, then the catalog text. 2237 - 14 -
// 59 = 2164 = catalog_text_bytes, while tail_length is 3 more, so the copied tail starts with the
// banner's closing ".\r\n".
TEST(ExecutableTail, ZeroBytesBannerAndTheCatalogText) {
    const std::string tail = read_tail();
    ASSERT_EQ(tail.size(), 2237U);
    EXPECT_EQ(tail.substr(0, 14), std::string(14, '\0'));
    const std::string banner = tail.substr(14, 59);
    EXPECT_EQ(banner.substr(0, 24), std::string(21, ' ') + ".,(");
    EXPECT_EQ(banner.substr(54), "),.\r\n");
    EXPECT_NE(banner.find("Zud4.Dat"), std::string::npos);
    EXPECT_EQ(catalog::catalog_text_bytes, 2164);
    EXPECT_EQ(catalog::tail_length, 2167);
    const std::string copied = tail.substr(tail.size() - catalog::tail_length);
    EXPECT_EQ(copied.substr(0, 10), ".\r\nintro\r\n");
    EXPECT_EQ(copied.substr(copied.size() - 4), "96\r\n");
    int lines = 0;
    // Counts CR LF pairs; the search resumes two bytes on, so each pair counts once.
    for (std::size_t at = copied.find("\r\n"); at != std::string::npos; at = copied.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 182);
    // The catalog text must contain no Ctrl-Z, which the text reader takes as the end of the text.
    EXPECT_EQ(copied.find('\x1a'), std::string::npos);
}

}  // namespace
