// Writes every full-screen picture and every entry of the magazine as ANSI (.ans) and binary
// text (.bin), each with a SAUCE record, for an art archive or an art editor.
//
//   art_export TAIL_BIN OUTPUT_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/art/art_file.hpp"
#include "tools/art/magazine.hpp"

namespace {

namespace fs = std::filesystem;

// Writes the whole buffer, truncating any earlier file of that name. The stream's state after the
// write is the result, so a failed open and a short write both return false.
bool write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

// Exit codes are 2 for wrong usage and 1 for an unreadable input or an unwritable file. It returns
// 0 only once every piece has been written in both formats.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: art_export TAIL_BIN OUTPUT_DIR\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "art_export: cannot read %s\n", argv[1]);
        return 1;
    }
    // istreambuf_iterator copies every byte of the binary stream as it is, with no text-mode
    // translation, into one buffer that magazine_pieces then reads.
    const std::vector<std::uint8_t> tail{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const fs::path output = argv[2];
    fs::create_directories(output);
    int files = 0;
    for (const art::Piece& piece : art::magazine_pieces(tail)) {
        // Each piece yields one file per format, so when every write succeeds `files` ends at
        // twice the number of pieces.
        for (const art::Format format : {art::Format::ansi, art::Format::bin}) {
            const art::Exported exported =
                art::export_canvas(piece.canvas, format, piece.credits, piece.frame.blank_glyph);
            const fs::path file = output / (piece.name + art::extension_of(format));
            // The first failed write ends the run with code 1, and the files written before it
            // stay in the output directory.
            if (!write_file(file, exported.bytes)) {
                std::fprintf(stderr, "art_export: cannot write %s\n", file.c_str());
                return 1;
            }
            // These glyphs only draw a warning. The file has already been written and still counts
            // towards the total.
            if (exported.stand_in_cells > 0) {
                std::fprintf(stderr,
                             "%s: %d cells hold glyphs that are ANSI's own control bytes (TAB, LF, CR, 1Ah, ESC); "
                             "they are written as the nearest glyphs, the .bin keeps them\n",
                             file.c_str(), exported.stand_in_cells);
            }
            ++files;
        }
    }
    std::printf("wrote %d files into %s\n", files, output.c_str());
    return 0;
}
