// Brings a piece drawn in an art editor into the magazine's sources: a full-screen picture, or
// the rows of one entry, from a .bin, .xb or .ans file. The new source is checked first by the
// content compiler, in process, with the new text in place of the old, so a piece that cannot be
// shown, or a picture that lost a mark the reader draws on, changes nothing; then it
// replaces the old one whole (tools/whole_file/), so that a full disk changes nothing either.
// Whatever the file is, it is read no further than a piece can take, and every refusal is
// "FILE: byte N: why" or "FILE: why" with exit code 1.
//
//   art_import CONTENT_DIR picture NAME FILE      e.g. picture menu menu.ans
//   art_import CONTENT_DIR entry KEY N FILE       e.g. entry asc11 4 lighthouse.bin
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/cp437.hpp"
#include "base/utf8.hpp"
#include "content/article_table.hpp"
#include "tools/art/art_file.hpp"
#include "tools/art/source_edit.hpp"
#include "tools/content_compiler/content_compiler.hpp"
#include "tools/vga/font.hpp"
#include "tools/whole_file/whole_file.hpp"

namespace {

namespace fs = std::filesystem;

// Why the import stops: said on standard error, exit code 1.
struct Refused {
    std::string message;
};

[[noreturn]] void fail(const std::string& message) { throw Refused{message}; }

// A source of the magazine: small, and ours, but read bounded all the same.
constexpr std::size_t largest_source = 4 * 1024 * 1024;

std::string read_source(const fs::path& path) {
    const whole_file::Bounded read = whole_file::read_bounded(path, largest_source);
    if (!read.problem.empty()) fail(path.string() + ": " + read.problem);
    if (read.past_bound) fail(path.string() + ": larger than any source of the magazine");
    return std::string(read.bytes.begin(), read.bytes.end());
}

void write_source(const fs::path& path, const std::string& text, const char* what_then) {
    const std::string problem = whole_file::replace(path, text);
    if (!problem.empty()) fail(problem + what_then);
}

// A SAUCE text in code page 437, for a UTF-8 comment.
std::string utf8_of(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out += utf8::encode(byte < 0x20 ? U'?' : cp437::unicode[byte]).view();
    }
    return out;
}

// "imported from FILE: "TITLE" by AUTHOR of GROUP, CCYY-MM-DD", as much as the SAUCE record tells.
std::string credit_line(const fs::path& file, const art::Imported& imported) {
    std::string line = "imported from " + file.filename().string();
    if (!imported.record) return line;
    const art::sauce::Record& r = *imported.record;
    std::string credits;
    if (!r.title.empty()) credits += "\"" + utf8_of(r.title) + "\"";
    if (!r.author.empty()) credits += (credits.empty() ? "by " : " by ") + utf8_of(r.author);
    if (!r.group.empty()) credits += (credits.empty() ? "of " : " of ") + utf8_of(r.group);
    if (r.date.size() == 8) {
        credits +=
            (credits.empty() ? "" : ", ") + r.date.substr(0, 4) + "-" + r.date.substr(4, 2) + "-" + r.date.substr(6, 2);
    }
    return credits.empty() ? line : line + ": " + credits;
}

std::vector<std::uint8_t> standard_font() {
    vga::Font font;
    if (!vga::load_cp437_font(ZUD_PICTURE_FONT, font).empty()) return {};
    std::vector<std::uint8_t> bytes;
    for (const vga::Glyph& glyph : font) bytes.insert(bytes.end(), glyph.begin(), glyph.end());
    return bytes;
}

// Whether the content compiler accepts the sources with `relative` replaced by `text`. It runs in
// this process over the sources as they are, with the new text in that file's place, so its
// faults name the real files; they are said on standard error.
bool compiler_accepts(const fs::path& content_dir, const fs::path& relative, const std::string& text) {
    content_compiler::Diagnostics diagnostics;
    content_compiler::compile({content_dir.string(), relative, text}, diagnostics);
    for (const std::string& fault : diagnostics.faults) std::fprintf(stderr, "%s\n", fault.c_str());
    return content_compiler::clean(diagnostics);
}

int import(const std::vector<std::string>& args) {
    const bool picture = args.size() == 4 && args[1] == "picture";
    const bool entry = args.size() == 5 && args[1] == "entry";
    if (!picture && !entry) {
        fail(
            "usage: art_import CONTENT_DIR picture NAME FILE\n"
            "       art_import CONTENT_DIR entry KEY N FILE");
    }
    const fs::path content_dir = args[0];
    const fs::path file = args.back();
    const std::optional<art::Format> format = art::format_of(file.string());
    if (!format) fail(file.string() + ": not a .bin, .xb or .ans file");

    art::Frame frame;
    fs::path relative;
    std::string key;
    int number = 0;
    if (picture) {
        relative = fs::path("pictures") / (args[2] + ".txt");
        if (!fs::exists(content_dir / relative)) fail("no picture " + args[2] + " in " + content_dir.string());
        frame = art::Frame{25, ' '};
    } else {
        key = args[2];
        number = std::atoi(args[3].c_str());
        const content::ArticleTableRow* row = nullptr;
        for (const auto& candidate : content::article_table) {
            if (candidate.key == key && candidate.entry == number) row = &candidate;
        }
        if (row == nullptr) fail("no entry " + key + " " + args[3] + " in the article table");
        relative = fs::path("articles") / ("unit" + std::to_string(row->unit) + ".txt");
        frame = art::Frame{row->run, 0};
    }

    // Read no further than the largest file that can hold such a piece, and only a regular file:
    // a device, a FIFO or a file of gigabytes costs no more than a piece does.
    const std::size_t bound = art::largest_file(*format, frame);
    const whole_file::Bounded read = whole_file::read_bounded(file, bound);
    if (!read.problem.empty()) fail(file.string() + ": " + read.problem);
    if (read.past_bound) {
        fail(file.string() + ": byte " + std::to_string(bound) + ": the file goes on past " + std::to_string(bound) +
             " bytes, the most a " + art::extension_of(*format) + " file of " + std::to_string(frame.rows) +
             " rows takes with its SAUCE record");
    }
    const std::vector<std::uint8_t>& bytes = read.bytes;
    art::Imported imported;
    if (const auto refusal = art::import_bytes(bytes, *format, frame, standard_font(), imported)) {
        fail(file.string() + ": byte " + std::to_string(refusal->offset) + ": " + refusal->message);
    }
    for (const std::string& note : imported.notes) std::fprintf(stderr, "%s: note: %s\n", file.c_str(), note.c_str());

    const std::string rows =
        content_compiler::row_lines(imported.canvas.cells.data(), imported.canvas.rows, frame.blank_glyph);
    const std::string old_text = read_source(content_dir / relative);
    const std::optional<std::string> new_text =
        picture ? art::replace_picture_rows(old_text, credit_line(file, imported), rows)
                : art::replace_entry_rows(old_text, key, number, credit_line(file, imported), rows);
    if (!new_text) fail((content_dir / relative).string() + ": has no rows to replace");
    if (!compiler_accepts(content_dir, relative, *new_text)) {
        fail(file.string() + ": refused by the content compiler; " + (content_dir / relative).string() +
             " is left as it was");
    }
    write_source(content_dir / relative, *new_text, "; it is left as it was");
    std::printf("wrote %s\n", (content_dir / relative).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit (ulimit -f) then fails the write, which is reported and cleaned up, rather
    // than ending the importer with its new file half written beside the old one.
    ::signal(SIGXFSZ, SIG_IGN);
    try {
        return import(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const Refused& refused) {
        std::fprintf(stderr, "%s\n", refused.message.c_str());
        return 1;
    } catch (const std::exception& e) {
        // Memory that ran out, a file system that failed: said, never an abort.
        std::fprintf(stderr, "art_import: %s\n", e.what());
        return 1;
    }
}
