// Every picture and every entry of the magazine, as the build holds them, exported to each art
// format and imported back: the same cells come back, through the readers alone and through the
// magazine's sources and the content compiler. The importer run as a program: a piece goes into
// the sources, and a picture that lost a mark is refused by the compiler and changes nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/article_table.hpp"
#include "tools/art/ansi_format.hpp"
#include "tools/art/art_file.hpp"
#include "tools/art/magazine.hpp"
#include "tools/art/source_edit.hpp"
#include "tools/content_compiler/content_text.hpp"
#include "tools/scratch/scratch.hpp"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string file_text(const fs::path& path) {
    const Bytes bytes = file_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Builds the pieces once from the generated tail.bin and keeps them in a function-local static, so
// every test shares one vector and the references handed out by piece_named stay valid for the
// whole run.
const std::vector<art::Piece>& pieces() {
    static const std::vector<art::Piece> all =
        art::magazine_pieces(file_bytes(fs::path(ZUD_GENERATED_DIR) / "tail.bin"));
    return all;
}

// The three formats each piece is exported to and read back from in the round trip.
constexpr art::Format all_formats[] = {art::Format::bin, art::Format::xbin, art::Format::ansi};

std::uint8_t ansi_stand_in(std::uint8_t glyph) {
    for (const art::ansi::StandIn& s : art::ansi::stand_ins) {
        if (s.glyph == glyph) return s.written_as;
    }
    return glyph;
}

// status holds what pclose returns, not a decoded exit code, so the tests only compare it with
// zero.
struct Outcome {
    int status;
    std::string messages;
};

// Goes through the shell, which is why callers single-quote paths; " 2>&1" folds standard error
// into the same pipe, and fgets pieces of up to 511 characters are appended in order, so long
// lines still arrive whole.
Outcome run(const std::string& command) {
    Outcome outcome{0, {}};
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) outcome.messages += buffer;
    outcome.status = ::pclose(pipe);
    return outcome;
}

// The output directory is made first so the compiler has somewhere to write; both paths are
// single-quoted for the shell.
Outcome compile(const fs::path& sources, const fs::path& out) {
    fs::create_directories(out);
    return run(std::string(ZUD_CONTENTC) + " '" + sources.string() + "' '" + out.string() + "'");
}

// Each test gets its own fresh copy of the content sources; the directory sits in an optional so
// TearDown can destroy it, and remove it, right after each test.
class ScratchSources : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_directory.emplace("zud-art-test");
        root = scratch_directory->path();
        fs::copy(ZUD_CONTENT_DIR, root / "content", fs::copy_options::recursive);
    }
    void TearDown() override { scratch_directory.reset(); }
    std::optional<scratch::Directory> scratch_directory;
    fs::path root;
};

TEST(ArtRoundTrip, TheMagazineHasSixPicturesAndThirtyFiveEntriesWithTheirCredits) {
    // Six pictures plus one entry for each row of the article table.
    ASSERT_EQ(pieces().size(), 6U + content::article_table.size());
    for (const art::Piece& piece : pieces()) {
        EXPECT_FALSE(piece.credits.title.empty()) << piece.name;
        EXPECT_FALSE(piece.credits.author.empty()) << piece.name;
        EXPECT_EQ(piece.canvas.rows, piece.frame.rows) << piece.name;
        // A canvas holds 160 bytes per row: 80 columns of a glyph byte followed by an attribute
        // byte.
        EXPECT_EQ(piece.canvas.cells.size(), static_cast<std::size_t>(piece.frame.rows) * 160) << piece.name;
    }
}

TEST(ArtRoundTrip, EveryPieceComesBackCellForCellInEveryFormat) {
    std::set<int> stand_in_glyphs_met;
    for (const art::Piece& piece : pieces()) {
        for (const art::Format format : all_formats) {
            const std::string name = piece.name + art::extension_of(format);
            const art::Exported exported =
                art::export_canvas(piece.canvas, format, piece.credits, piece.frame.blank_glyph);
            art::Imported imported;
            const auto refusal = art::import_bytes(exported.bytes, format, piece.frame, {}, imported);
            // On a refusal the failure names the file, the byte offset and the reason the reader
            // gave.
            ASSERT_FALSE(refusal) << name << ": byte " << refusal->offset << ": " << refusal->message;
            ASSERT_EQ(imported.canvas.rows, piece.canvas.rows) << name;
            EXPECT_TRUE(imported.notes.empty()) << name;
            ASSERT_TRUE(imported.record) << name;
            // SAUCE keeps a title of at most 35 characters, so a longer title comes back cut to
            // that length.
            EXPECT_EQ(imported.record->title, piece.credits.title.substr(0, 35)) << name;
            EXPECT_EQ(imported.record->author, piece.credits.author) << name;
            EXPECT_EQ(imported.record->group, "sixteen hues") << name;
            EXPECT_EQ(imported.record->date, art::issue_date) << name;
            EXPECT_EQ(imported.record->font, "IBM VGA") << name;
            EXPECT_EQ(imported.record->flags, 0x02) << name;
            // ANSI alone cannot hold the glyphs whose bytes are its controls: those cells come back
            // as their stand-ins, in their own colour; every other cell exactly.
            int stand_ins = 0;
            // Even offsets are glyphs and odd offsets are attributes; for offset 322, row is
            // 322/160+1 = 3 and column is 322%160/2+1 = 2.
            for (std::size_t at = 0; at < piece.canvas.cells.size(); at += 2) {
                const std::uint8_t glyph = piece.canvas.cells[at];
                const std::uint8_t expected = format == art::Format::ansi ? ansi_stand_in(glyph) : glyph;
                if (expected != glyph) {
                    ++stand_ins;
                    stand_in_glyphs_met.insert(glyph);
                }
                ASSERT_EQ(imported.canvas.cells[at], expected)
                    << name << " row " << at / 160 + 1 << " column " << at % 160 / 2 + 1;
                ASSERT_EQ(imported.canvas.cells[at + 1], piece.canvas.cells[at + 1])
                    << name << " row " << at / 160 + 1 << " column " << at % 160 / 2 + 1;
            }
            EXPECT_EQ(exported.stand_in_cells, stand_ins) << name;
        }
    }
    // Printed only as information; the number of distinct glyphs met is not checked.
    std::printf("glyphs written as stand-ins in .ans: %zu kinds\n", stand_in_glyphs_met.size());
}

// The cells go back into the sources as text; the compiler must then make exactly the data the
// build holds. Binary text and XBin carry every glyph, so every piece goes through.
TEST_F(ScratchSources, ImportedPiecesWrittenIntoTheSourcesCompileToTheSameData) {
    // The unmodified sources are compiled first, giving the baseline the rewritten sources must
    // reproduce exactly.
    ASSERT_EQ(compile(root / "content", root / "original").status, 0);
    const std::string original = file_text(root / "original" / "content_data.cpp");
    for (const art::Format format : {art::Format::bin, art::Format::xbin}) {
        // Each format gets its own copy of the sources, so the two rewrites never touch each other
        // or the baseline copy.
        const fs::path sources = root / (std::string("from") + art::extension_of(format));
        fs::copy(root / "content", sources, fs::copy_options::recursive);
        for (const art::Piece& piece : pieces()) {
            const art::Exported exported =
                art::export_canvas(piece.canvas, format, piece.credits, piece.frame.blank_glyph);
            art::Imported imported;
            ASSERT_FALSE(art::import_bytes(exported.bytes, format, piece.frame, {}, imported)) << piece.name;
            // Turns the imported cells back into the text rows the content compiler reads, with
            // the piece's blank glyph.
            const std::string rows = content_compiler::row_lines(imported.canvas.cells.data(), imported.canvas.rows,
                                                                 piece.frame.blank_glyph);
            fs::path file;
            std::optional<std::string> text;
            // A piece with no key is a picture with its own file; otherwise the entry is found
            // through the article table, which gives the unit file holding that key and entry.
            if (piece.key.empty()) {
                file = sources / "pictures" / (piece.name + ".txt");
                text = art::replace_picture_rows(file_text(file), "imported from " + piece.name, rows);
            } else {
                for (const auto& row : content::article_table) {
                    if (row.key == piece.key && row.entry == piece.entry) {
                        file = sources / "articles" / ("unit" + std::to_string(row.unit) + ".txt");
                    }
                }
                text = art::replace_entry_rows(file_text(file), piece.key, piece.entry, "imported", rows);
            }
            // An empty result means the replacement could not be made in that text.
            ASSERT_TRUE(text) << piece.name;
            write_file(file, *text);
        }
        const fs::path out = root / (std::string("out") + art::extension_of(format));
        const Outcome compiled = compile(sources, out);
        ASSERT_EQ(compiled.status, 0) << compiled.messages;
        EXPECT_TRUE(file_text(out / "content_data.cpp") == original)
            << "the sources from " << art::extension_of(format) << " compile to other data";
        // and the sources really were rewritten, not left as they were
        EXPECT_NE(file_text(sources / "pictures" / "menu.txt"), file_text(root / "content" / "pictures" / "menu.txt"));
    }
}

// The paths are single-quoted for the shell, but `what` is left bare, so "picture menu" reaches
// the importer as two arguments.
std::string import_command(const fs::path& content, const std::string& what, const fs::path& file) {
    return std::string(ZUD_ART_IMPORT) + " '" + content.string() + "' " + what + " '" + file.string() + "'";
}

// Throws when no piece has the name; the returned reference points into the static vector built by
// pieces().
const art::Piece& piece_named(const std::string& name) {
    for (const art::Piece& piece : pieces()) {
        if (piece.name == name) return piece;
    }
    throw std::runtime_error("no piece " + name);
}

TEST_F(ScratchSources, TheImporterWritesAPictureAndAnEntryWithTheirCredits) {
    const art::Piece& menu = piece_named("menu");
    const art::Exported ans = art::export_canvas(menu.canvas, art::Format::ansi, menu.credits, ' ');
    write_file(root / "menu.ans", std::string(ans.bytes.begin(), ans.bytes.end()));
    const Outcome picture = run(import_command(root / "content", "picture menu", root / "menu.ans"));
    ASSERT_EQ(picture.status, 0) << picture.messages;
    const std::string menu_text = file_text(root / "content" / "pictures" / "menu.txt");
    // rfind with a start position of 0 tests only whether the text begins with the @picture line.
    EXPECT_EQ(menu_text.rfind("@picture menu_screen 100\n", 0), 0U) << menu_text;
    EXPECT_NE(menu_text.find("# imported from menu.ans: \"zud 4: the menu screen\" by " + menu.credits.author +
                             " of sixteen hues, 1996-12-21\n"),
              std::string::npos)
        << menu_text;

    // This piece is entry 4 of key asc11, which the importer places in unit2.txt; it is exported
    // with 0 as its blank glyph, not a space.
    const art::Piece& entry = piece_named("asc11_04");
    const art::Exported xb = art::export_canvas(entry.canvas, art::Format::xbin, entry.credits, 0);
    write_file(root / "piece.XB", std::string(xb.bytes.begin(), xb.bytes.end()));
    const Outcome entry_run = run(import_command(root / "content", "entry asc11 4", root / "piece.XB"));
    ASSERT_EQ(entry_run.status, 0) << entry_run.messages;
    EXPECT_NE(file_text(root / "content" / "articles" / "unit2.txt")
                  .find("@entry asc11 4\n# imported from piece.XB: \"" + entry.credits.title + "\""),
              std::string::npos);
    // what was written compiles to the data the build holds
    const Outcome compiled = compile(root / "content", root / "out");
    ASSERT_EQ(compiled.status, 0) << compiled.messages;
    EXPECT_TRUE(file_text(root / "out" / "content_data.cpp") ==
                file_text(fs::path(ZUD_GENERATED_DIR) / "content_data.cpp"));
}

TEST_F(ScratchSources, APictureWithoutItsMarksIsRefusedByTheCompilerAndChangesNothing) {
    const art::Piece& menu = piece_named("menu");
    art::Canvas spoiled = menu.canvas;
    // Offset (17 * 80 + 11) * 2 = 2742 is the glyph byte of zero-based row 17, column 11, which
    // the compiler reports as row 18, column 12.
    spoiled.cells[static_cast<std::size_t>((17 * 80 + 11) * 2)] = ' ';  // the "[" of the label track, row 18 column 12
    const art::Exported bin = art::export_canvas(spoiled, art::Format::bin, menu.credits, ' ');
    write_file(root / "menu.bin", std::string(bin.bytes.begin(), bin.bytes.end()));
    const std::string before = file_text(root / "content" / "pictures" / "menu.txt");
    const Outcome outcome = run(import_command(root / "content", "picture menu", root / "menu.bin"));
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.messages.find((root / "content" / "pictures" / "menu.txt").string() +
                                    ":row 18: column 12 must hold '['"),
              std::string::npos)
        << outcome.messages;
    // The importer must say the file was left alone, and the comparison below checks that it
    // really was.
    EXPECT_NE(outcome.messages.find("left as it was"), std::string::npos) << outcome.messages;
    EXPECT_EQ(file_text(root / "content" / "pictures" / "menu.txt"), before);
}

TEST_F(ScratchSources, TheImporterNamesTheFileAndTheByteOfARefusal) {
    // Bytes 0–3 are "fine", the colour sequence runs from byte 4 to 10, "red" is bytes 11–13, and
    // the escape opening the blink sequence sits at byte 14.
    write_file(root / "wide.ans", "fine\x1b[1;31mred\x1b[5m");
    const Outcome outcome = run(import_command(root / "content", "picture help", root / "wide.ans"));
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.messages.find((root / "wide.ans").string() + ": byte 14: blinking or iCE colours"),
              std::string::npos)
        << outcome.messages;
    // Only the message is checked here: the importer must name an entry that the sources do not
    // have.
    const Outcome unknown = run(import_command(root / "content", "entry arti 11", root / "wide.ans"));
    EXPECT_NE(unknown.messages.find("no entry arti 11"), std::string::npos) << unknown.messages;
}

TEST_F(ScratchSources, TheExporterWritesAnAnsiAndABinaryFileOfEveryPiece) {
    const Outcome outcome =
        run(std::string(ZUD_ART_EXPORT) + " '" + ZUD_GENERATED_DIR + "/tail.bin' '" + (root / "art").string() + "'");
    ASSERT_EQ(outcome.status, 0) << outcome.messages;
    // Eighty-two files is two formats for each of 41 pieces.
    EXPECT_NE(outcome.messages.find("wrote 82 files"), std::string::npos) << outcome.messages;
    std::size_t files = 0;
    // Only regular files are counted, so any subdirectory would not inflate the total.
    for (const auto& entry : fs::directory_iterator(root / "art")) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2 * pieces().size());
    for (const art::Piece& piece : pieces()) {
        for (const art::Format format : {art::Format::ansi, art::Format::bin}) {
            const art::Exported expected =
                art::export_canvas(piece.canvas, format, piece.credits, piece.frame.blank_glyph);
            // Each written file must match, byte for byte, what export_canvas makes in this
            // process for the same piece and format.
            EXPECT_TRUE(file_bytes(root / "art" / (piece.name + art::extension_of(format))) == expected.bytes)
                << piece.name << art::extension_of(format);
        }
    }
}

}  // namespace
