// The exported binary text held against the renderer the art archives use: ansilove draws each
// .bin (80 columns, 8-pixel glyphs) and its PNG must equal, pixel for pixel, the picture that the
// magazine's own renderer (tools/pictures) draws of the same cells in the VGA palette.
//
// The two renderers carry different 8x16 fonts. Ours is traced from the IBM VGA ROM (fonts-pc);
// ansilove's built-in "80x25" font is a VGA font of another descent, and the two disagree in the
// glyphs of `differing_glyphs`: the backtick, f and v, the unbroken bar (the ROM's | has a gap),
// the tilde one row higher, the cedillas and accented capitals, the ordinal indicators and
// fractions, and most of the Greek and mathematical signs. The first test proves the table is
// exactly those glyphs; cells that show them are checked against ansilove's own shape of the
// glyph (read off a sheet of all 256 that it drew), in the cell's colours.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/art/ansi_format.hpp"
#include "tools/art/art_file.hpp"
#include "tools/art/magazine.hpp"
#include "tools/vga/font.hpp"
#include "tools/pictures/grid_picture.hpp"
#include "tools/scratch/scratch.hpp"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const std::set<int> differing_glyphs = {96,  102, 118, 124, 126, 128, 135, 143, 144, 145, 155,
                                        159, 166, 167, 171, 172, 224, 226, 228, 229, 230, 231,
                                        232, 234, 237, 238, 241, 245, 246, 250, 252, 253, 254};

struct Png {
    int width = 0;
    int height = 0;
    Bytes rgb;
    pictures::Rgb at(int x, int y) const {
        const auto i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

class AnsiloveRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        font = std::make_unique<vga::Font>();
        problem = vga::load_cp437_font(ZUD_PICTURE_FONT, *font);
    }
    void SetUp() override {
        ASSERT_EQ(problem, "");
        scratch_directory.emplace("zud-ansilove");
        scratch = scratch_directory->path();
    }
    void TearDown() override { scratch_directory.reset(); }

    // Writes `bytes` as NAME plus `extension` (which tells ansilove the format), has ansilove
    // render it, and reads its PNG back as RGB.
    Png render(const std::string& name, const Bytes& bytes, const char* extension = ".bin") {
        const fs::path bin = scratch / (name + extension);
        const fs::path png = scratch / (name + ".png");
        {
            std::ofstream out(bin, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        const std::string command = std::string(ZUD_ANSILOVE) + " -q -c 80 -b 8 -o '" + png.string() + "' '" +
                                    bin.string() + "' > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        Png result;
        if (png_image_begin_read_from_file(&image, png.string().c_str()) == 0) {
            ADD_FAILURE() << name << ": " << image.message;
            return result;
        }
        image.format = PNG_FORMAT_RGB;
        result.width = static_cast<int>(image.width);
        result.height = static_cast<int>(image.height);
        result.rgb.resize(PNG_IMAGE_SIZE(image));
        EXPECT_NE(png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr), 0) << image.message;
        return result;
    }

    // ansilove's own font, read off a sheet of every glyph that it drew white on black.
    vga::Font their_font() {
        Bytes cells;
        for (int i = 0; i < 4 * 80; ++i) {
            cells.push_back(static_cast<std::uint8_t>(i % 256));
            cells.push_back(0x0F);
        }
        const Png png = render("glyphs", cells);
        vga::Font glyphs{};
        if (png.width != 640 || png.height != 64) {
            ADD_FAILURE() << "the glyph sheet is " << png.width << "x" << png.height;
            return glyphs;
        }
        for (int glyph = 0; glyph < 256; ++glyph) {
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 8; ++x) {
                    if (png.at(glyph % 80 * 8 + x, glyph / 80 * 16 + y) == pictures::palette[15]) {
                        glyphs[static_cast<std::size_t>(glyph)][static_cast<std::size_t>(y)] |=
                            static_cast<std::uint8_t>(0x80U >> x);
                    }
                }
            }
        }
        return glyphs;
    }

    static std::vector<art::Piece> magazine() {
        std::ifstream in(fs::path(ZUD_GENERATED_DIR) / "tail.bin", std::ios::binary);
        const Bytes tail{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return art::magazine_pieces(tail);
    }

    static std::unique_ptr<vga::Font> font;
    static std::string problem;
    std::optional<::scratch::Directory> scratch_directory;
    fs::path scratch;
};

std::unique_ptr<vga::Font> AnsiloveRender::font;
std::string AnsiloveRender::problem;

TEST_F(AnsiloveRender, TheFontsDifferInExactlyTheNamedGlyphs) {
    const vga::Font theirs = their_font();
    std::set<int> differing;
    for (int glyph = 0; glyph < 256; ++glyph) {
        if (theirs[static_cast<std::size_t>(glyph)] != (*font)[static_cast<std::size_t>(glyph)])
            differing.insert(glyph);
    }
    EXPECT_EQ(differing, differing_glyphs);
}

TEST_F(AnsiloveRender, EveryExportedPieceLooksAsOurRendererDrawsIt) {
    const std::vector<art::Piece> pieces = magazine();
    ASSERT_EQ(pieces.size(), 41U);
    const vga::Font theirs = their_font();
    auto ours = std::make_unique<pictures::Picture>();
    for (const art::Piece& piece : pieces) {
        const art::Exported exported =
            art::export_canvas(piece.canvas, art::Format::bin, piece.credits, piece.frame.blank_glyph);
        const Png png = render(piece.name, exported.bytes);
        ASSERT_EQ(png.width, 640) << piece.name;
        ASSERT_EQ(png.height, piece.canvas.rows * 16) << piece.name;
        long checked = 0;
        // Our renderer draws a screen of 25 rows: a longer entry is drawn 25 rows at a time, the
        // last window ending on its last row.
        for (int start = 0; start < piece.canvas.rows; start += 25) {
            const int top = std::max(0, std::min(start, piece.canvas.rows - 25));
            const int shown = std::min(25, piece.canvas.rows - top);
            screen::ScreenImage grid{};
            std::copy_n(piece.canvas.cells.begin() + top * 160, shown * 160, grid.begin());
            pictures::draw_grid(grid, screen::Cursor{1, 1, screen::CursorShape::hidden}, *font, *ours);
            for (int row = 0; row < shown; ++row) {
                for (int column = 0; column < 80; ++column) {
                    const std::size_t cell = static_cast<std::size_t>((row * 80 + column) * 2);
                    const bool font_differs = differing_glyphs.count(grid[cell]) != 0;
                    const vga::Glyph& their_glyph = theirs[grid[cell]];
                    const pictures::Rgb& foreground = pictures::palette[grid[cell + 1] & 0x0F];
                    const pictures::Rgb& background = pictures::palette[grid[cell + 1] >> 4 & 0x07];
                    for (int y = 0; y < 16; ++y) {
                        for (int x = 0; x < 8; ++x) {
                            const int px = column * 8 + x;
                            const pictures::Rgb expected =
                                !font_differs ? pictures::pixel_at(*ours, px, row * 16 + y)
                                : (their_glyph[static_cast<std::size_t>(y)] >> (7 - x) & 1) != 0 ? foreground
                                                                                                 : background;
                            ASSERT_TRUE(png.at(px, (top + row) * 16 + y) == expected)
                                << piece.name << " row " << top + row + 1 << " column " << column + 1 << " glyph "
                                << int(grid[cell]) << " pixel " << x << "," << y;
                            ++checked;
                        }
                    }
                }
            }
        }
        EXPECT_GE(checked, static_cast<long>(piece.canvas.rows) * 640 * 16) << piece.name;
    }
}

// The renderer reads the exported ANSI as it reads the binary text: the same picture, but for the
// glyphs ANSI cannot hold, which it shows as their stand-ins, and the blank rows after the last
// one drawn, which it leaves off.
TEST_F(AnsiloveRender, EveryExportedAnsiFileLooksAsItsBinaryText) {
    for (const art::Piece& piece : magazine()) {
        art::Canvas shown = piece.canvas;
        for (std::size_t at = 0; at < shown.cells.size(); at += 2) {
            for (const art::ansi::StandIn& stand_in : art::ansi::stand_ins) {
                if (shown.cells[at] == stand_in.glyph) {
                    shown.cells[at] = stand_in.written_as;
                    break;
                }
            }
        }
        const art::Exported ans =
            art::export_canvas(piece.canvas, art::Format::ansi, piece.credits, piece.frame.blank_glyph);
        const art::Exported bin = art::export_canvas(shown, art::Format::bin, piece.credits, piece.frame.blank_glyph);
        const Png from_ans = render(piece.name, ans.bytes, ".ans");
        const Png from_bin = render(piece.name, bin.bytes);
        ASSERT_EQ(from_ans.width, 640) << piece.name;
        ASSERT_GT(from_ans.height, 0) << piece.name;
        ASSERT_LE(from_ans.height, from_bin.height) << piece.name;
        for (int y = 0; y < from_bin.height; ++y) {
            for (int x = 0; x < 640; ++x) {
                const pictures::Rgb expected = from_bin.at(x, y);
                const pictures::Rgb seen = y < from_ans.height ? from_ans.at(x, y) : pictures::palette[0];
                ASSERT_TRUE(seen == expected) << piece.name << " pixel " << x << "," << y << " (row " << y / 16 + 1
                                              << ", column " << x / 8 + 1 << ")";
            }
        }
    }
}

}  // namespace
