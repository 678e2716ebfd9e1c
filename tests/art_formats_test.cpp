// The art formats one by one: SAUCE records, binary text, XBin and ANSI read as the editors
// write them, the refusals of what the magazine cannot show (each with its byte offset), and
// cells written back as the magazine's source text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/art/ansi_format.hpp"
#include "tools/art/art_file.hpp"
#include "tools/art/sauce.hpp"
#include "tools/art/source_edit.hpp"
#include "tools/art/xbin_format.hpp"
#include "tools/content_compiler/content_text.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Tests the art import and export layer format by format. SAUCE records are encoded and split
// back, and spoiled files must be refused at a stated byte offset with a stated message. ANSI text
// and XBin runs must land in the expected cells and attributes, the ANSI writer's output is
// compared byte for byte, and rows go back into the magazine's source text. Raw files are built by
// hand: bin_rows gives 160-byte rows, xbin_header the 11-byte XBin header, record_of a minimal
// SAUCE record, and operator+ chains them. glyph_at and attribute_at read cells back by 1-based
// column and row.
Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// a is taken by value, so chains like header + palette + cells build a new vector without changing
// their operands.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// `rows` rows of the same cell.
Bytes bin_rows(int rows, std::uint8_t glyph, std::uint8_t attribute) {
    // Each cell is a glyph byte then an attribute byte, so one row is 160 bytes. The offsets 161
    // and 321 below are one or two rows plus the end-of-file mark.
    Bytes cells;
    for (int i = 0; i < rows * 80; ++i) {
        cells.push_back(glyph);
        cells.push_back(attribute);
    }
    return cells;
}

// Eleven bytes: the signature and 1Ah, then width and height as little-endian 16-bit values, glyph
// height at byte 9 and flags at byte 10. So offset 5 is the width, and byte 11 is where the
// palette, font or cells begin.
Bytes xbin_header(int width, int height, std::uint8_t flags) {
    // clang-format off
    return Bytes{'X', 'B', 'I', 'N', 0x1A, static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
                 static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8), 16, flags};
    // clang-format on
}

// For binary text the file type carries the width: record_of(binary_text_data, 40) is 80 columns,
// and 80 is 160 columns, as the refusal cases show.
art::sauce::Record record_of(std::uint8_t data_type, std::uint8_t file_type, std::uint16_t info1 = 0) {
    art::sauce::Record record;
    record.title = "a piece";
    record.data_type = data_type;
    record.file_type = file_type;
    record.info1 = info1;
    return record;
}

// Column 80 of row 1 is cells[158], and its attribute is cells[159].
std::uint8_t glyph_at(const art::Canvas& canvas, int column, int row) {  // 1-based
    return canvas.cells[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2)];
}
std::uint8_t attribute_at(const art::Canvas& canvas, int column, int row) {
    return canvas.cells[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2 + 1)];
}

// A 25-row frame whose blank cell is a space; Frame{40, 0} below gives 40 rows of zeros.
constexpr art::Frame picture{25, ' '};

// ---- SAUCE -----------------------------------------------------------------------------------

TEST(Sauce, ARecordComesBackAsItWasWrittenAndTheBodyEndsBeforeItsMark) {
    art::sauce::Record written;
    written.title = "harbour at dusk";
    written.author = "mossgrave";
    written.group = "sixteen hues";
    written.date = "19961221";
    written.file_size = 3;
    written.data_type = art::sauce::character_data;
    written.file_type = art::sauce::ansi_file_type;
    written.info1 = 80;
    written.info2 = 25;
    written.flags = art::sauce::eight_pixel_flag;
    written.font = "IBM VGA";
    // encode puts the end-of-file mark before the 128-byte record, hence 3 + 1 + 128. The record's
    // offset is therefore 4, while the body stays 3 bytes.
    const Bytes file = bytes_of("abc") + art::sauce::encode(written);
    ASSERT_EQ(file.size(), 3U + 1U + 128U);
    const art::sauce::Split split = art::sauce::split(file);
    ASSERT_FALSE(split.refusal);
    ASSERT_TRUE(split.record);
    EXPECT_EQ(split.body_size, 3U);
    const art::sauce::Record& read = *split.record;
    EXPECT_EQ(read.title, written.title);
    EXPECT_EQ(read.author, written.author);
    EXPECT_EQ(read.group, written.group);
    EXPECT_EQ(read.date, written.date);
    EXPECT_EQ(read.file_size, 3U);
    EXPECT_EQ(read.data_type, written.data_type);
    EXPECT_EQ(read.file_type, written.file_type);
    EXPECT_EQ(read.info1, 80);
    EXPECT_EQ(read.info2, 25);
    EXPECT_EQ(read.flags, written.flags);
    EXPECT_EQ(read.font, "IBM VGA");
    EXPECT_EQ(read.offset, 4U);
}

TEST(Sauce, TextsAreCutToTheirFieldsAndACommentBlockIsNotArt) {
    art::sauce::Record written;
    written.title = std::string(40, 't');
    written.author = std::string(25, 'a');
    Bytes record = art::sauce::encode(written);
    // The + 1 skips the mark that encode puts first.
    record[1 + art::sauce::comments_at] = 2;  // two comment lines before the record
    const Bytes comments = bytes_of("COMNT") + Bytes(128, ' ');
    // The file is the mark, then a 5 + 128-byte COMNT block of two 64-byte lines, then the record
    // without its own mark. Only the 3 bytes before the mark are art.
    const Bytes file =
        bytes_of("art") + Bytes{art::sauce::end_of_file_mark} + comments + Bytes(record.begin() + 1, record.end());
    const art::sauce::Split split = art::sauce::split(file);
    ASSERT_FALSE(split.refusal) << split.refusal->message;
    EXPECT_EQ(split.body_size, 3U);
    // The 40-character title is cut to 35 and the 25-character author to 20, the widths of those
    // fields.
    EXPECT_EQ(split.record->title, std::string(35, 't'));
    EXPECT_EQ(split.record->author, std::string(20, 'a'));
}

TEST(Sauce, AFileWithoutARecordIsAllArtEvenWithTheWordSauceNearItsEnd) {
    // At 26 bytes the file is shorter than one record, so the word cannot begin a record and every
    // byte is body.
    const Bytes file = bytes_of("no SAUCE here, only text\r\n");
    const art::sauce::Split split = art::sauce::split(file);
    EXPECT_FALSE(split.refusal);
    EXPECT_FALSE(split.record);
    EXPECT_EQ(split.body_size, file.size());
}

// ---- refusals ----------------------------------------------------------------------------------

struct SpoiledCase {
    const char* name;
    art::Format format;
    Bytes file;
    // Where the refusal must point: the first wrong byte, counted from the start of the whole
    // file.
    std::size_t offset;
    const char* message;  // part of the refusal's message
};

// Each case's offset follows from how its bytes are built; a SAUCE record after n bytes of body
// starts at n + 1, past the mark.
std::vector<SpoiledCase> spoiled_cases() {
    const Bytes ansi_record = art::sauce::encode(record_of(art::sauce::character_data, art::sauce::ansi_file_type, 80));
    const Bytes wide_ansi = art::sauce::encode(record_of(art::sauce::character_data, art::sauce::ansi_file_type, 160));
    const Bytes wide_bin = art::sauce::encode(record_of(art::sauce::binary_text_data, 80));
    const Bytes bin_record = art::sauce::encode(record_of(art::sauce::binary_text_data, 40));
    Bytes no_comments = art::sauce::encode(record_of(art::sauce::binary_text_data, 40));
    // Claims three comment lines though none come before the record, so the refusal points at that
    // count, 161 + comments_at.
    no_comments[1 + art::sauce::comments_at] = 3;
    Bytes ice_bin = bin_rows(2, 'x', 0x07);
    // Row 1 takes bytes 0-159, ten cells of row 2 take 20 more, and the attribute is the second
    // byte of a cell. So 160 + 20 + 1 = 181, which is also the expected refusal offset.
    ice_bin[161 + 2 * 10] = 0x9F;  // row 2, column 11: background 9
    // After the 11-byte header come 48 palette bytes. Colour 6's green is palette byte 19, 42 here
    // where the standard palette below has 21, so the refusal points at 11 + 19.
    Bytes spoiled_palette = xbin_header(80, 1, art::xbin::palette_flag) +
                            Bytes{0, 0, 0, 0, 0, 42, 0, 42, 0, 0, 42, 42, 42, 0, 0, 42, 0, 42, 42, 42, 0} +
                            Bytes(27, 63) + bin_rows(1, ' ', 7);  // colour 6 dark yellow, not brown
    // Worked offsets: 61 bytes of encode are the mark plus 60 record bytes, starting at 6 after
    // "hello". ab leaves the cursor at column 3, so 79 right reaches 82 and 9999 right reaches
    // 10002. 20 down then 6 down reaches row 27 at the second ESC, offset 5. In the compressed
    // XBin, 0xFF is a run of 64 that leaves 16 cells, so the run of 17 from 0xD0 at offset 14
    // overflows. 26 binary rows put row 26 at 25 × 160 = 4000.
    return {
        {"truncated SAUCE", art::Format::ansi, bytes_of("hello") + Bytes(ansi_record.begin(), ansi_record.begin() + 61),
         6, "cut short: 60 of its 128"},
        {"SAUCE announcing comments that are not there", art::Format::bin, bin_rows(1, ' ', 7) + no_comments,
         161 + art::sauce::comments_at, "3 comment lines"},
        {"width 160 in an ANSI file's SAUCE", art::Format::ansi, bytes_of("hello") + wide_ansi,
         6 + art::sauce::info1_at, "160 columns wide"},
        {"width 160 in a binary file's SAUCE", art::Format::bin, bin_rows(2, ' ', 7) + wide_bin,
         321 + art::sauce::file_type_at, "160 columns wide"},
        {"width 160 in an XBin header", art::Format::xbin, xbin_header(160, 1, 0) + bin_rows(2, ' ', 7), 5,
         "160 columns wide"},
        {"a SAUCE record of another data type", art::Format::bin, bin_rows(1, ' ', 7) + ansi_record,
         161 + art::sauce::data_type_at, "not binary text"},
        {"iCE colours in binary text", art::Format::bin, ice_bin + bin_record, 161 + 20, "background 9"},
        {"blink in an ANSI file", art::Format::ansi, bytes_of("ok \x1b[5;31mred"), 3, "SGR 5"},
        {"iCE colours in compressed XBin", art::Format::xbin,
         xbin_header(80, 1, art::xbin::compressed_flag) + Bytes{0xFF, ' ', 0x07, 0xCF, 'x', 0xC7}, 16, "background 12"},
        {"a cursor move past row 25", art::Format::ansi, bytes_of("top\x1b[26;1Hbottom"), 3, "row 26, column 1"},
        {"a cursor move down past row 25", art::Format::ansi, bytes_of("\x1b[20B\x1b[6B"), 5, "row 27"},
        {"a cursor move past column 80", art::Format::ansi, bytes_of("ab\x1b[79C"), 2, "column 82"},
        {"a cursor move far past column 80, told as written", art::Format::ansi, bytes_of("ab\x1b[9999C"), 2,
         "row 1, column 10002,"},
        {"a count larger than any", art::Format::ansi, bytes_of("ab\x1b[99999999999C"), 2,
         "moves right by a number over 9999"},
        {"a position larger than any", art::Format::ansi, bytes_of("ab\x1b[3;99999999999H"), 2,
         "row 3, column a number over 9999,"},
        {"an SGR larger than any", art::Format::ansi, bytes_of("ok\x1b[1;99999m"), 2, "SGR a number over 9999:"},
        {"a compressed XBin run past the last row", art::Format::xbin,
         xbin_header(80, 1, art::xbin::compressed_flag) + Bytes{0xFF, ' ', 0x07, 0xD0, 'x', 0x07}, 14,
         "a compressed run of 17 cells where the piece has 16 left"},
        {"a glyph on row 26 after the line ends", art::Format::ansi, bytes_of(std::string(25, '\n') + "x"), 25,
         "a glyph on row 26"},
        {"an unterminated sequence", art::Format::ansi, bytes_of("text \x1b[1;3"), 5, "without its end"},
        {"ESC at the very end", art::Format::ansi, bytes_of("text\x1b"), 4, "without its end"},
        {"a sequence the format does not define", art::Format::ansi, bytes_of("a\x1b[?1049h"), 1, "does not define"},
        {"a character set switch", art::Format::ansi, bytes_of("a\x1b(B"), 1, "does not define"},
        {"256-colour SGR", art::Format::ansi, bytes_of("\x1b[38;5;100mx"), 0, "SGR 38"},
        {"a binary row cut short", art::Format::bin, bin_rows(1, ' ', 7) + Bytes{'a', 7, 'b'}, 160,
         "3 of its 160 bytes"},
        {"a picture of 26 binary rows", art::Format::bin, bin_rows(26, ' ', 7), 4000, "row 26 starts here"},
        {"a palette other than the standard one", art::Format::xbin, spoiled_palette, 11 + 19, "palette colour 6"},
        {"a font of 512 glyphs", art::Format::xbin, xbin_header(80, 1, art::xbin::glyphs_512_flag), 10, "512"},
        {"an XBin whose cells end early", art::Format::xbin, xbin_header(80, 2, 0) + bin_rows(1, ' ', 7), 171,
         "end early"},
        {"an empty ANSI file", art::Format::ansi, {}, 0, "empty"},
        {"an empty binary file", art::Format::bin, {}, 0, "no cells"},
        {"an empty XBin file", art::Format::xbin, {}, 0, "empty"},
        {"an ANSI file that is only its SAUCE record", art::Format::ansi, ansi_record, 0, "empty"},
    };
}

TEST(ArtRefusals, EachSpoiledFileIsRefusedAtTheByteWhereItGoesWrong) {
    for (const SpoiledCase& c : spoiled_cases()) {
        art::Imported imported;
        const auto refusal = art::import_bytes(c.file, c.format, picture, {}, imported);
        ASSERT_TRUE(refusal) << c.name << ": accepted";
        // Only the offset and a part of the message are compared, so the wording around the quoted
        // part may change.
        EXPECT_EQ(refusal->offset, c.offset) << c.name << ": " << refusal->message;
        EXPECT_NE(refusal->message.find(c.message), std::string::npos) << c.name << ": " << refusal->message;
    }
}

// The importer reads no further than largest_file: the largest file each format allows for the
// frame must fit it exactly, and be read.
TEST(ArtRefusals, TheLargestFileAFormatAllowsFitsTheImportersBound) {
    art::sauce::Record record = record_of(art::sauce::xbin_data, 0);
    Bytes sauce = art::sauce::encode(record);
    // 255 comment lines, the most a one-byte count can hold, each 64 bytes after the 5-byte COMNT
    // mark.
    sauce[1 + art::sauce::comments_at] = 255;
    const Bytes comments = bytes_of("COMNT") + Bytes(255 * 64, ' ');
    Bytes xbin = xbin_header(80, 25, art::xbin::palette_flag | art::xbin::font_flag | art::xbin::compressed_flag);
    xbin[9] = 32;  // the tallest glyphs
    xbin = xbin + Bytes{0,  0,  0,  0,  0,  42, 0,  42, 0,  0,  42, 42, 42, 0,  0,  42, 0,  42, 42, 21, 0,  42, 42, 42,
                        21, 21, 21, 21, 21, 63, 21, 63, 21, 21, 63, 63, 63, 21, 21, 63, 21, 63, 63, 63, 21, 63, 63, 63};
    xbin = xbin + Bytes(256 * 32, 0x18);
    // A plain run of one cell costs 3 bytes, so 2000 cells take 6000 bytes, the longest cell data
    // the runs allow.
    for (int cell = 0; cell < 25 * 80; ++cell) xbin = xbin + Bytes{0x00, 'x', 0x07};  // a run of one cell each
    const Bytes file = xbin + Bytes{art::sauce::end_of_file_mark} + comments + Bytes(sauce.begin() + 1, sauce.end());
    EXPECT_EQ(file.size(), art::largest_file(art::Format::xbin, picture));
    art::Imported imported;
    const auto refusal = art::import_bytes(file, art::Format::xbin, picture, {}, imported);
    EXPECT_FALSE(refusal) << refusal->offset << ": " << refusal->message;
    // Binary text has one size for a frame; ANSI's bound allows every cell its own full colour change.
    EXPECT_EQ(art::largest_file(art::Format::bin, picture), 4000U + file.size() - xbin.size());
    Bytes ansi;
    // Each cell costs 13 bytes here, 26000 for the frame, and the bound must still hold that with
    // the largest SAUCE tail.
    for (int cell = 0; cell < 25 * 80; ++cell) ansi = ansi + bytes_of("\x1b[0;1;37;44mx");
    EXPECT_LE(ansi.size() + 1 + comments.size() + 128, art::largest_file(art::Format::ansi, picture));
}

// ---- ANSI --------------------------------------------------------------------------------------

art::Canvas read_ansi(const std::string& text, art::Frame frame = picture) {
    art::Imported imported;
    const auto refusal = art::import_bytes(bytes_of(text), art::Format::ansi, frame, {}, imported);
    // A refusal is reported but the canvas is still returned, so the caller's checks still run.
    EXPECT_FALSE(refusal) << text << ": " << (refusal ? refusal->message : "");
    return imported.canvas;
}

struct AnsiCell {
    int column;
    int row;
    std::uint8_t glyph;
    std::uint8_t attribute;
};

TEST(AnsiReader, PutsGlyphsWhereTheEditorsPutThem) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<AnsiCell> expected;
    };
    // Attributes are VGA: background nibble, then foreground nibble with 8 for bold. SGR colours
    // are ANSI's, so 31 red becomes 4 and 44 blue becomes 1, making bold 33 on 44 equal 0x1E. Bold
    // green on magenta is 0x5A; 39 turns it into 0x5F, keeping bold and the background; 49 then
    // gives 0x0F.
    const Case cases[] = {
        // clang-format off
        {"plain text starts grey on black", "hi", {{1, 1, 'h', 0x07}, {2, 1, 'i', 0x07}, {3, 1, ' ', 0x07}}},
        {"bold, foreground and background", "\x1b[1;33;44mA\x1b[0mB\x1b[31mC\x1b[22;42mD",
         {{1, 1, 'A', 0x1E}, {2, 1, 'B', 0x07}, {3, 1, 'C', 0x04}, {4, 1, 'D', 0x24}}},
        {"an empty SGR resets", "\x1b[1;35;41mA\x1b[mB\x1b[;36mC",
         {{1, 1, 'A', 0x4D}, {2, 1, 'B', 0x07}, {3, 1, 'C', 0x03}}},
        {"default colours", "\x1b[1;32;45mA\x1b[39mB\x1b[49mC",
         {{1, 1, 'A', 0x5A}, {2, 1, 'B', 0x5F}, {3, 1, 'C', 0x0F}}},
        {"column 80 wraps at once", std::string(80, '-') + "x", {{80, 1, '-', 0x07}, {1, 2, 'x', 0x07}}},
        {"a line end after a full row leaves a row", std::string(80, '-') + "\r\nx",
         {{1, 2, ' ', 0x07}, {1, 3, 'x', 0x07}}},
        {"LF alone starts the next row at column 1", "ab\ncd", {{1, 2, 'c', 0x07}, {2, 2, 'd', 0x07}}},
        {"CR goes back to column 1", "abc\rX", {{1, 1, 'X', 0x07}, {2, 1, 'b', 0x07}}},
        {"cursor position", "\x1b[3;10Hx\x1b[Hy\x1b[25;80fz",
         {{10, 3, 'x', 0x07}, {1, 1, 'y', 0x07}, {80, 25, 'z', 0x07}}},
        {"cursor moves", "a\x1b[5Cb\x1b[2Bc\x1b[Ad\x1b[3De",
         {{7, 1, 'b', 0x07}, {8, 3, 'c', 0x07}, {9, 2, 'd', 0x07}, {7, 2, 'e', 0x07}}},
        {"save and restore", "ab\x1b[sXY\x1b[uZ", {{3, 1, 'Z', 0x07}, {4, 1, 'Y', 0x07}}},
        {"clearing the screen homes the cursor", "abc\x1b[44m\x1b[2Jx",
         {{1, 1, 'x', 0x17}, {2, 1, ' ', 0x17}, {80, 25, ' ', 0x17}}},
        {"erasing to the line's end", "abcdef\r\x1b[2C\x1b[41m\x1b[K",
         {{2, 1, 'b', 0x07}, {3, 1, ' ', 0x47}, {80, 1, ' ', 0x47}, {1, 2, ' ', 0x07}}},
        {"a tab goes to the next stop of eight", "ab\tc", {{9, 1, 'c', 0x07}}},
        {"bytes below 32 that are no controls are glyphs", std::string("\x01\x00\x7f\xdb", 4),
         {{1, 1, 0x01, 0x07}, {2, 1, 0x00, 0x07}, {3, 1, 0x7F, 0x07}, {4, 1, 0xDB, 0x07}}},
        {"1Ah ends the text", "ab\x1a" "cd", {{2, 1, 'b', 0x07}, {3, 1, ' ', 0x07}}},
        {"harmless mode switches", "\x1b[?7h\x1b[?33h\x1b[?25lx", {{1, 1, 'x', 0x07}}},
        // clang-format on
    };
    // In the cursor moves case, a at column 1 leaves the cursor at 2. 5C takes it to 7 for b, 2B
    // to row 3 at column 8 for c, A up to row 2 at column 9 for d, and 3D from 10 back to 7 for e.
    for (const Case& c : cases) {
        const art::Canvas canvas = read_ansi(c.text);
        // Every ANSI read fills the whole 25-row frame, however little text it has.
        ASSERT_EQ(canvas.rows, 25) << c.name;
        for (const AnsiCell& e : c.expected) {
            EXPECT_EQ(glyph_at(canvas, e.column, e.row), e.glyph) << c.name << " at " << e.column << "," << e.row;
            EXPECT_EQ(attribute_at(canvas, e.column, e.row), e.attribute)
                << c.name << " at " << e.column << "," << e.row;
        }
    }
}

TEST(AnsiReader, AnEntryIsAsLongAsItsRunWithItsUntouchedCellsZero) {
    const art::Canvas canvas = read_ansi("\x1b[40;1Hend", art::Frame{40, 0});
    // The canvas has the frame's 40 rows, and cells nothing wrote keep the frame's blank 0, even
    // right after the written text.
    ASSERT_EQ(canvas.rows, 40);
    EXPECT_EQ(glyph_at(canvas, 1, 40), 'e');
    EXPECT_EQ(glyph_at(canvas, 4, 40), 0);
    EXPECT_EQ(glyph_at(canvas, 80, 1), 0);
}

TEST(AnsiWriter, WritesColoursOnlyWhereTheyChangeAndNoLineEndAfterAFullRow) {
    // Row 3 holds only glyph 1Bh, and the trailing blanks of each row are left out of the expected
    // text.
    art::Canvas canvas = art::blank_canvas(art::Frame{3, ' '});
    canvas.cells[0] = 'a';
    canvas.cells[1] = 0x1E;  // yellow on blue
    canvas.cells[2] = 'b';
    canvas.cells[3] = 0x1E;
    canvas.cells[4] = 'c';
    canvas.cells[5] = 0x16;  // brown: bold ends, so the pen is reset
    for (int column = 0; column < 80; ++column) canvas.cells[160 + column * 2] = '=';
    canvas.cells[320] = 0x1B;  // the glyph ←, whose byte is ESC
    const art::ansi::Written written = art::ansi::write(canvas, ' ');
    const std::string text(written.bytes.begin(), written.bytes.end());
    EXPECT_EQ(text, "\x1b[1;33;44mab\x1b[0;33;44mc\r\n\x1b[37;40m" + std::string(80, '=') + "\x11\r\n\x1b[0m");
    EXPECT_EQ(written.stand_in_cells, 1);
}

// ---- XBin --------------------------------------------------------------------------------------

TEST(XbinReader, CompressedRunsOfEachKindGiveThePlainCells) {
    // The 80 plain cells: a, b, c in 07, then '#' in 1F at cells 4-6 and in 2A at cells 7-10, then
    // blanks in 07.
    Bytes plain;
    for (int i = 0; i < 80; ++i) {
        plain.push_back(static_cast<std::uint8_t>(i < 3 ? 'a' + i : i < 10 ? '#' : ' '));
        plain.push_back(static_cast<std::uint8_t>(i < 3 ? 0x07 : i < 6 ? 0x1F : i < 10 ? 0x2A : 0x07));
    }
    // three plain cells; '#' three times in 1F (a glyph run); 2A under four '#' (an attribute run);
    // seventy blanks (runs of both)
    // clang-format off
    const Bytes runs = {0x02, 'a', 0x07, 'b', 0x07, 'c', 0x07,
                        0x42, '#', 0x1F, 0x1F, 0x1F,
                        0x83, 0x2A, '#', '#', '#', '#',
                        0xC0 | 63, ' ', 0x07, 0xC0 | 5, ' ', 0x07};  // a run holds at most 64 cells
    // clang-format on
    art::Imported compressed;
    // Each run byte holds its kind in the top two bits and the cell count minus one below. 0x02 is
    // 3 plain cells, 0x42 is 3 cells sharing '#', 0x83 is 4 cells sharing 2A, and 0xFF and 0xC5
    // are 64 and 6 cells sharing both; 3 + 3 + 4 + 64 + 6 = 80.
    const auto refusal = art::import_bytes(xbin_header(80, 1, art::xbin::compressed_flag) + runs, art::Format::xbin,
                                           picture, {}, compressed);
    ASSERT_FALSE(refusal) << refusal->offset << ": " << refusal->message;
    art::Imported uncompressed;
    ASSERT_FALSE(art::import_bytes(xbin_header(80, 1, 0) + plain, art::Format::xbin, picture, {}, uncompressed));
    EXPECT_EQ(compressed.canvas.cells, uncompressed.canvas.cells);
    // The first 160 bytes are row 1, the same bytes as the plain form.
    EXPECT_EQ(std::vector<std::uint8_t>(compressed.canvas.cells.begin(), compressed.canvas.cells.begin() + 160), plain);
}

TEST(XbinReader, TheStandardPaletteAndFontPassAndAnotherFontIsIgnoredWithANote) {
    // 48 bytes of 6-bit values, three per colour; colour 6 is 42, 21, 0.
    const Bytes palette = {0,  0,  0,  0,  0,  42, 0,  42, 0,  0,  42, 42, 42, 0,  0,  42,
                           0,  42, 42, 21, 0,  42, 42, 42, 21, 21, 21, 21, 21, 63, 21, 63,
                           21, 21, 63, 63, 63, 21, 21, 63, 21, 63, 63, 63, 21, 63, 63, 63};
    // 256 glyphs of 16 rows each; 65 × 16 + 5 is row 5 of glyph 'A'.
    Bytes font(4096, 0);
    font[65 * 16 + 5] = 0x18;
    const std::uint8_t flags = art::xbin::palette_flag | art::xbin::font_flag;
    const Bytes file = xbin_header(80, 1, flags) + palette + font + bin_rows(1, 'A', 0x0C);
    art::Imported same;
    // A file font equal to the font passed in gives no note.
    ASSERT_FALSE(art::import_bytes(file, art::Format::xbin, picture, font, same));
    EXPECT_TRUE(same.notes.empty());
    EXPECT_EQ(glyph_at(same.canvas, 80, 1), 'A');
    EXPECT_EQ(attribute_at(same.canvas, 80, 1), 0x0C);

    Bytes other = font;
    other[65 * 16 + 6] = 0x18;
    art::Imported ignored;
    ASSERT_FALSE(art::import_bytes(file, art::Format::xbin, picture, other, ignored));
    ASSERT_EQ(ignored.notes.size(), 1U);
    // The note points at byte 59, where the font starts after the 11-byte header and the 48-byte
    // palette; the cells are read all the same.
    EXPECT_NE(ignored.notes[0].find("at byte 59"), std::string::npos) << ignored.notes[0];
    EXPECT_EQ(ignored.canvas.cells, same.canvas.cells);
}

TEST(ArtFile, TheFormatComesFromTheExtensionAndAForeignFontNameIsNoted) {
    // The extension decides the format whatever its letter case; .txt gives none.
    EXPECT_EQ(art::format_of("menu.ANS"), art::Format::ansi);
    EXPECT_EQ(art::format_of("x/y.Bin"), art::Format::bin);
    EXPECT_EQ(art::format_of("a.xb"), art::Format::xbin);
    EXPECT_FALSE(art::format_of("a.txt"));
    art::sauce::Record record = record_of(art::sauce::character_data, art::sauce::ansi_file_type, 80);
    record.font = "Amiga Topaz 1";
    art::Imported imported;
    // The unknown font name is accepted, with one note that quotes it.
    ASSERT_FALSE(
        art::import_bytes(bytes_of("x") + art::sauce::encode(record), art::Format::ansi, picture, {}, imported));
    ASSERT_EQ(imported.notes.size(), 1U);
    EXPECT_NE(imported.notes[0].find("Amiga Topaz 1"), std::string::npos);
}

// ---- the magazine's source text ------------------------------------------------------------

TEST(ContentText, RowsComeOutAsTheSourceFormatWritesThem) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint8_t, std::uint8_t>> cells;  // the rest: fill in the last attribute given
        std::uint8_t fill;
        std::uint8_t rest_attribute;
        const char* expected;
    };
    // Trailing cells equal to the fill in the last attribute are left off, so a blank row is only
    // |. An attribute is written in braces where it changes. Here 00h, '{', DBh, 01h and FFh are
    // written as {#00}, {{, █, ☺ and a no-break space.
    const Case cases[] = {
        // clang-format off
        {"a blank picture row", {}, ' ', 0x07, "|"},
        {"a blank article row", {}, 0, 0x07, "|"},
        {"text with colour changes",
         {{'a', 0x07}, {'b', 0x0E}, {'c', 0x1E}, {'d', 0x1F}}, ' ', 0x07, "|a{E}b{1E}c{F}d{07}"},
        {"the row painted to its end", {{'x', 0x4F}}, ' ', 0x4F, "|{4F}x"},
        {"an article row painted with zeros", {{'x', 0x4F}}, 0, 0x4F, "|{4F}x"},
        {"blanks inside an article row are written",
         {{' ', 0x07}, {' ', 0x07}, {'x', 0x07}, {' ', 0x07}, {' ', 0x07}}, 0, 0x07, "|  x  "},
        {"glyphs, a brace and the raw bytes",
         {{0x00, 0x07}, {'{', 0x07}, {0xDB, 0x07}, {0x01, 0x07}, {0xFF, 0x07}, {'}', 0x07}},
         ' ', 0x07, "|{#00}{{█☺\u00a0}"},
        // clang-format on
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> row;
        for (const auto& [glyph, attribute] : c.cells) {
            row.push_back(glyph);
            row.push_back(attribute);
        }
        while (row.size() < 160) {
            row.push_back(c.fill);
            row.push_back(c.rest_attribute);
        }
        // Each case is padded to the full 160-byte row before row_line sees it.
        EXPECT_EQ(content_compiler::row_line(row.data(), c.fill), c.expected) << c.name;
    }
}

TEST(SourceEdit, APictureKeepsItsHeaderAndAnEntryItsNeighbours) {
    const std::string picture_text =
        "@picture menu_screen 100\n# the main menu\n# imported from old.ans\n|old row\n|old row\n";
    // The @picture line and the comment before the import note stay; the note and every row are
    // replaced.
    EXPECT_EQ(art::replace_picture_rows(picture_text, "imported from new.bin", "|new\n"),
              "@picture menu_screen 100\n# the main menu\n# imported from new.bin\n|new\n");

    const std::string unit_text =
        "# unit\n@entry asc11 1\n|one\n# a note\n|one more\n\n# gallery 2\n@entry asc11 2\n|two\n";
    // Replacing entry 1 removes its rows and inner comments up to the blank line, keeping entry
    // 2's heading comment. Entry 2's rows run to the end of the text.
    EXPECT_EQ(art::replace_entry_rows(unit_text, "asc11", 1, "imported from a.xb", "|new\n"),
              "# unit\n@entry asc11 1\n# imported from a.xb\n|new\n\n# gallery 2\n@entry asc11 2\n|two\n");
    EXPECT_EQ(art::replace_entry_rows(unit_text, "asc11", 2, "c", "|new\n"),
              "# unit\n@entry asc11 1\n|one\n# a note\n|one more\n\n# gallery 2\n@entry asc11 2\n# c\n|new\n");
    // An entry number the text lacks, and a picture text with only its header line, give no
    // result.
    EXPECT_FALSE(art::replace_entry_rows(unit_text, "asc11", 3, "c", "|new\n"));
    EXPECT_FALSE(art::replace_picture_rows("@picture x 25\n", "c", "|new\n"));
}

}  // namespace
