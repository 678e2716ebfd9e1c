// The pictures of the reader: the font as the PC draws it, cells in the VGA text colours, and the
// PNG file holding exactly the drawn pixels.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "tools/pictures/grid_picture.hpp"
#include "tools/pictures/png_file.hpp"
#include "tools/scratch/scratch.hpp"

namespace {

using pictures::Rgb;

constexpr Rgb black{0x00, 0x00, 0x00};
constexpr Rgb blue{0x00, 0x00, 0xAA};
constexpr Rgb red{0xAA, 0x00, 0x00};
constexpr Rgb brown{0xAA, 0x55, 0x00};
constexpr Rgb light_grey{0xAA, 0xAA, 0xAA};
constexpr Rgb yellow{0xFF, 0xFF, 0x55};

class PictureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        font = std::make_unique<pictures::Font>();
        problem = vga::load_cp437_font(ZUD_PICTURE_FONT, *font);
    }
    void SetUp() override { ASSERT_EQ(problem, "") << "font " << ZUD_PICTURE_FONT; }

    static void place(screen::ScreenImage& grid, int column, int row, std::uint8_t character, std::uint8_t attribute) {
        grid[screen::cell_offset(column, row)] = character;
        grid[screen::cell_offset(column, row) + 1] = attribute;
    }
    // Every pixel of the cell at column, row has `colour`.
    static void expect_cell_filled(const pictures::Picture& picture, int column, int row, const Rgb& colour) {
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x) {
                ASSERT_EQ(pictures::pixel_at(picture, (column - 1) * 8 + x, (row - 1) * 16 + y), colour)
                    << "cell " << column << "," << row << " pixel " << x << "," << y;
            }
        }
    }

    static inline std::unique_ptr<pictures::Font> font;
    static inline std::string problem;
};

// Rows of the PC's 8x16 VGA glyphs, bit 7 leftmost, as the character ROM holds them.
TEST_F(PictureTest, GlyphsComeOutAsThePcDrawsThem) {
    struct Case {
        std::uint8_t byte;
        pictures::Glyph rows;
    };
    const Case cases[] = {
        {'A', {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00}},
        {'g', {0x00, 0x00, 0x00, 0x00, 0x00, 0x76, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x7C, 0x0C, 0xCC, 0x78, 0x00}},
        {176, {0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44}},
        {196, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {219, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0, {}},
        {32, {}},
        {255, {}},
    };
    for (const Case& c : cases) EXPECT_EQ((*font)[c.byte], c.rows) << "byte " << int(c.byte);
}

TEST_F(PictureTest, CellsTakeTheirColoursFromTheAttribute) {
    static screen::ScreenImage grid{};
    place(grid, 1, 1, 219, 0x04);    // full block, red
    place(grid, 2, 1, ' ', 0x10);    // blank on blue
    place(grid, 3, 1, 219, 0x06);    // full block, brown
    place(grid, 4, 1, 'A', 0x9E);    // blinking yellow on blue
    place(grid, 80, 25, ' ', 0x40);  // the last cell, red background
    static pictures::Picture picture;
    pictures::draw_grid(grid, screen::Cursor{1, 1, screen::CursorShape::hidden}, *font, picture);

    expect_cell_filled(picture, 1, 1, red);
    expect_cell_filled(picture, 2, 1, blue);
    expect_cell_filled(picture, 3, 1, brown);
    expect_cell_filled(picture, 80, 25, red);
    // A zero cell is character 0 in black on black.
    expect_cell_filled(picture, 5, 1, black);

    // Row 2 of 'A' is 0x10: only pixel 3 lit. The blinking cell shows its glyph, and its
    // background stays blue rather than turning light blue.
    const int left = 3 * 8;
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(pictures::pixel_at(picture, left + x, 2), x == 3 ? yellow : blue) << "pixel " << x;
    }
    EXPECT_EQ(pictures::pixel_at(picture, left, 0), blue);
}

TEST_F(PictureTest, AnUnderlineCursorMarksTwoScanLinesAndAHiddenOneNothing) {
    static screen::ScreenImage grid{};
    place(grid, 10, 23, ' ', 0x07);
    static pictures::Picture picture;

    pictures::draw_grid(grid, screen::Cursor{10, 23, screen::CursorShape::hidden}, *font, picture);
    expect_cell_filled(picture, 10, 23, black);

    pictures::draw_grid(grid, screen::Cursor{10, 23, screen::CursorShape::underline}, *font, picture);
    const int top = 22 * 16;
    for (int y = 0; y < 16; ++y) {
        const Rgb expected = (y == 13 || y == 14) ? light_grey : black;
        EXPECT_EQ(pictures::pixel_at(picture, 9 * 8, top + y), expected) << "scan line " << y;
        EXPECT_EQ(pictures::pixel_at(picture, 9 * 8 + 7, top + y), expected) << "scan line " << y;
    }
    expect_cell_filled(picture, 11, 23, black);

    // Below the screen (rows 26-28) the cursor is not drawn, and nothing goes out of bounds.
    pictures::draw_grid(grid, screen::Cursor{10, 27, screen::CursorShape::underline}, *font, picture);
    expect_cell_filled(picture, 10, 25, black);
}

TEST_F(PictureTest, ThePngHoldsExactlyTheDrawnPixels) {
    static screen::ScreenImage grid{};
    for (int column = 1; column <= 80; ++column) {
        place(grid, column, 1 + column % 25, static_cast<std::uint8_t>('A' + column % 26),
              static_cast<std::uint8_t>(column & 0x7F));
    }
    static pictures::Picture drawn;
    pictures::draw_grid(grid, screen::Cursor{}, *font, drawn);
    const scratch::Directory directory("zud-picture");
    const auto path = directory.path() / "picture.png";
    ASSERT_EQ(pictures::write_png(path.string(), drawn), "");

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.string().c_str()), 0) << image.message;
    EXPECT_EQ(image.width, 640U);
    EXPECT_EQ(image.height, 400U);
    image.format = PNG_FORMAT_RGB;
    static pictures::Picture read_back;
    ASSERT_NE(png_image_finish_read(&image, nullptr, read_back.data(), 640 * 3, nullptr), 0) << image.message;
    EXPECT_TRUE(read_back == drawn);
}

}  // namespace
