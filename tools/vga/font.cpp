/*
 * Reads an outline font through FreeType and turns it into the 8x16 code page 437 bitmap font. The
 * load starts the library, opens the face at 16 pixels and checks the cell height. It then renders
 * the Unicode counterpart of each byte from 1 to 255 as a monochrome bitmap and copies it into
 * that byte's Glyph. The first problem ends the load and is returned as text. FreeTypeFace
 * releases the face and library on every return.
 */
#include "tools/vga/font.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/cp437.hpp"

namespace vga {
namespace {

// Owns the FreeType library and face for one load, whichever way the load ends.
struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeFace() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

std::string describe(int byte, const char* problem) { return "glyph of byte " + std::to_string(byte) + ": " + problem; }

// Copies the rendered monochrome bitmap into the cell, placed by its bearing from the baseline.
std::string copy_glyph(const FT_GlyphSlot slot, int ascender, int byte, Glyph& glyph) {
    // The advance is in 26.6 fixed point, so 8 pixels is 512.
    if (slot->advance.x != glyph_width * 64) return describe(byte, "advance is not 8 pixels");
    const FT_Bitmap& bitmap = slot->bitmap;
    // The cell row where the bitmap starts: an ascender of 12 and a bitmap_top of 10 start it at
    // row 2.
    const int top = ascender - slot->bitmap_top;
    const int left = slot->bitmap_left;
    // A glyph with no pixels, such as a space, leaves its cell blank once its advance has passed.
    if (bitmap.rows == 0 || bitmap.width == 0) return {};
    if (top < 0 || left < 0 || top + static_cast<int>(bitmap.rows) > glyph_height ||
        left + static_cast<int>(bitmap.width) > glyph_width) {
        return describe(byte, "does not fit an 8x16 cell");
    }
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            // A mono bitmap packs eight pixels per byte, leftmost in the high bit; pitch is the
            // byte stride between rows.
            if ((source[column / 8] >> (7 - column % 8)) & 1U) {
                // The pixel's cell column picks the bit: left 1 and column 2 give 0x80 >> 3 =
                // 0x10.
                glyph[static_cast<std::size_t>(top) + row] |=
                    static_cast<std::uint8_t>(0x80U >> (static_cast<unsigned>(left) + column));
            }
        }
    }
    return {};
}

}  // namespace

std::string load_cp437_font(const std::string& path, Font& font) {
    // Cleared first so byte 0, which is never loaded, stays blank, and a failed load leaves no
    // stale glyphs.
    font = Font{};
    FreeTypeFace ft;
    if (FT_Init_FreeType(&ft.library) != 0) return "FreeType could not start";
    if (FT_New_Face(ft.library, path.c_str(), 0, &ft.face) != 0) return "cannot read the font " + path;
    if (FT_Set_Pixel_Sizes(ft.face, 0, glyph_height) != 0) return "the font cannot be set to 16 pixels";
    const FT_Size_Metrics& metrics = ft.face->size->metrics;
    // The metrics are 26.6 values, so >> 6 gives whole pixels. The descender is negative: 12 -
    // (-4) makes 16 rows.
    const int ascender = static_cast<int>(metrics.ascender >> 6);
    if (ascender - static_cast<int>(metrics.descender >> 6) != glyph_height) {
        return "at 16 pixels the font's cell is not 16 rows high";
    }
    for (int byte = 1; byte < 256; ++byte) {
        const char32_t code_point = cp437::unicode[static_cast<std::size_t>(byte)];
        const FT_UInt index = FT_Get_Char_Index(ft.face, code_point);
        if (index == 0) return describe(byte, "missing from the font");
        if (FT_Load_Glyph(ft.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) {
            return describe(byte, "cannot be rendered");
        }
        // Only a glyph with rows must be monochrome; an empty one may report another pixel mode.
        if (ft.face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO && ft.face->glyph->bitmap.rows != 0) {
            return describe(byte, "did not render as a monochrome bitmap");
        }
        std::string problem = copy_glyph(ft.face->glyph, ascender, byte, font[static_cast<std::size_t>(byte)]);
        if (!problem.empty()) return problem;
    }
    return {};
}

}  // namespace vga
