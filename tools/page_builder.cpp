// Builds the web edition's one page: the template with the page's scripts (the screen's words for
// screen readers, and the page around the program), the compiled program
// (its JavaScript loader and its WebAssembly, embedded), the catalog tail, and the data the page
// draws with: the 8x16 font rasterised here from the same outline font and by the same code as the
// pictures, the VGA palette, the code page 437 glyphs of every byte (for typed characters), and
// the console's key codes, the size of its key ring and its cursor shapes, from their C++ owners.
// A native build-time tool: it runs in the host build, never in the page.
//
//   web_page TEMPLATE WORDS_JS PAGE_JS PROGRAM_JS PROGRAM_WASM TAIL_BIN FONT_FILE OUTPUT_HTML
#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "base/cp437.hpp"
#include "catalog/catalog.hpp"
#include "console/key_codes.hpp"
#include "console/key_ring.hpp"
#include "console/screen.hpp"
#include "tools/vga/font.hpp"
#include "tools/vga/palette.hpp"

namespace {

[[noreturn]] void fail(const std::string& problem) {
    std::cerr << "web_page: " << problem << "\n";
    std::exit(1);
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string base64(std::string_view bytes) {
    constexpr std::string_view digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            group = (group << 8) | (k < n ? static_cast<std::uint8_t>(bytes[i + k]) : 0U);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            out += k <= n ? digits[(group >> (18 - 6 * k)) & 0x3FU] : '=';
        }
    }
    return out;
}

std::string font_data(const std::string& font_file) {
    vga::Font font;
    if (std::string problem = vga::load_cp437_font(font_file, font); !problem.empty()) fail(problem);
    std::string rows;
    for (const vga::Glyph& glyph : font) {
        for (const std::uint8_t row : glyph) rows += static_cast<char>(row);
    }
    return base64(rows);
}

std::string palette_data() {
    std::string out = "[";
    for (const vga::Rgb& colour : vga::palette) {
        out +=
            "[" + std::to_string(colour[0]) + "," + std::to_string(colour[1]) + "," + std::to_string(colour[2]) + "],";
    }
    out.back() = ']';
    return out;
}

// The keys the page turns events into, by their names in key_codes.hpp.
std::string key_code_data() {
    struct Named {
        std::string_view name;
        std::uint8_t code;
    };
    constexpr std::array<Named, 14> keys = {{
        // clang-format off
        {"enter", key_codes::enter}, {"esc", key_codes::esc}, {"backspace", key_codes::backspace},
        {"f1", key_codes::f1}, {"home", key_codes::home}, {"up", key_codes::up}, {"page_up", key_codes::page_up},
        {"left", key_codes::left}, {"right", key_codes::right}, {"end", key_codes::end}, {"down", key_codes::down},
        {"page_down", key_codes::page_down}, {"insert", key_codes::insert}, {"del", key_codes::del},
        // clang-format on
    }};
    std::string out = "{";
    for (const Named& key : keys) out += std::string(key.name) + ":" + std::to_string(key.code) + ",";
    out.back() = '}';
    return out;
}

std::string cursor_shape_data() {
    const auto code = [](screen::CursorShape shape) { return std::to_string(static_cast<int>(shape)); };
    return "{startup:" + code(screen::CursorShape::startup) + ",hidden:" + code(screen::CursorShape::hidden) +
           ",underline:" + code(screen::CursorShape::underline) + "}";
}

std::string glyph_code_points() {
    std::string out = "[";
    for (const char32_t code_point : cp437::unicode)
        out += std::to_string(static_cast<std::uint32_t>(code_point)) + ",";
    out.back() = ']';
    return out;
}

// The template holds each marker once; a script that closed its own element would end the page's.
void put(std::string& page, std::string_view marker, const std::string& text) {
    const std::size_t at = page.find(marker);
    if (at == std::string::npos) fail("the template has no " + std::string(marker));
    if (text.find("</script") != std::string::npos) fail(std::string(marker) + " would close its script element");
    page.replace(at, marker.size(), text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 9)
        fail("usage: web_page TEMPLATE WORDS_JS PAGE_JS PROGRAM_JS PROGRAM_WASM TAIL_BIN FONT_FILE OUTPUT_HTML");
    std::string page = file_bytes(argv[1]);
    // A line for each of the page's constants.
    // clang-format off
    const std::string data = "const ZUD_FONT = \"" + font_data(argv[7]) + "\";\n" +
                             "const ZUD_PALETTE = " + palette_data() + ";\n" +
                             "const ZUD_CP437 = " + glyph_code_points() + ";\n" +
                             "const ZUD_KEYS = " + key_code_data() + ";\n" +
                             "const ZUD_KEY_RING = " + std::to_string(key_ring::capacity) + ";\n" +
                             "const ZUD_CURSOR_SHAPES = " + cursor_shape_data() + ";\n" +
                             "const ZUD_EXECUTABLE_NAME = \"" + std::string(catalog::executable_name) + "\";\n" +
                             "const ZUD_TAIL = \"" + base64(file_bytes(argv[6])) + "\";\n" +
                             "const ZUD_WASM = \"" + base64(file_bytes(argv[5])) + "\";\n";
    // clang-format on
    put(page, "/*@ZUD_DATA@*/", data);
    put(page, "/*@ZUD_PROGRAM@*/", file_bytes(argv[4]));
    put(page, "/*@ZUD_WORDS@*/", file_bytes(argv[2]));
    put(page, "/*@ZUD_PAGE@*/", file_bytes(argv[3]));
    std::ofstream out(argv[8], std::ios::binary | std::ios::trunc);
    out << page;
    if (!out) fail(std::string("cannot write ") + argv[8]);
}
