// Brings a piece drawn in an art editor into the magazine's sources: a full-screen picture, or
// the rows of one entry, from a .bin, .xb or .ans file. The new source is checked by the content
// compiler (found beside this tool) on a scratch copy of the sources first, so a piece that
// cannot be shown, or a picture that lost a mark the reader draws on, changes nothing.
//
//   art_import CONTENT_DIR picture NAME FILE      e.g. picture menu menu.ans
//   art_import CONTENT_DIR entry KEY N FILE       e.g. entry asc11 4 lighthouse.bin
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/cp437.hpp"
#include "base/utf8.hpp"
#include "content/article_table.hpp"
#include "tools/art/art_file.hpp"
#include "tools/art/content_text.hpp"
#include "tools/art/source_edit.hpp"
#include "tools/pictures/cp437_font.hpp"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(1);
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) fail(path.string() + ": cannot be written");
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
        credits += (credits.empty() ? "" : ", ") + r.date.substr(0, 4) + "-" + r.date.substr(4, 2) + "-" + r.date.substr(6, 2);
    }
    return credits.empty() ? line : line + ": " + credits;
}

std::vector<std::uint8_t> standard_font() {
    pictures::Font font;
    if (!pictures::load_cp437_font(ZUD_PICTURE_FONT, font).empty()) return {};
    std::vector<std::uint8_t> bytes;
    for (const pictures::Glyph& glyph : font) bytes.insert(bytes.end(), glyph.begin(), glyph.end());
    return bytes;
}

// Runs the content compiler over a copy of the sources with `relative` replaced by `text`; its
// messages name the real sources. Returns whether it accepted them.
bool compiler_accepts(const fs::path& content_dir, const fs::path& relative, const std::string& text) {
    const fs::path contentc = fs::read_symlink("/proc/self/exe").parent_path() / "contentc";
    std::string pattern = (fs::temp_directory_path() / "zud-art-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) fail("art_import: cannot make a scratch directory");
    const fs::path scratch = pattern;
    fs::copy(content_dir, scratch / "content", fs::copy_options::recursive);
    write_text(scratch / "content" / relative, text);
    fs::create_directories(scratch / "out");
    const std::string command = "'" + contentc.string() + "' '" + (scratch / "content").string() + "' '" +
                                (scratch / "out").string() + "' 2>&1";
    std::string messages;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        fs::remove_all(scratch);
        fail("art_import: cannot run " + contentc.string());
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) messages += buffer;
    const int status = ::pclose(pipe);
    fs::remove_all(scratch);
    const std::string scratch_name = (scratch / "content").string();
    for (std::size_t at = messages.find(scratch_name); at != std::string::npos; at = messages.find(scratch_name, at)) {
        messages.replace(at, scratch_name.size(), content_dir.string());
    }
    std::fputs(messages.c_str(), stderr);
    return status == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool picture = args.size() == 4 && args[1] == "picture";
    const bool entry = args.size() == 5 && args[1] == "entry";
    if (!picture && !entry) {
        fail("usage: art_import CONTENT_DIR picture NAME FILE\n"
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

    std::ifstream in(file, std::ios::binary);
    if (!in) fail(file.string() + ": cannot be read");
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    art::Imported imported;
    if (const auto refusal = art::import_bytes(bytes, *format, frame, standard_font(), imported)) {
        fail(file.string() + ": byte " + std::to_string(refusal->offset) + ": " + refusal->message);
    }
    for (const std::string& note : imported.notes) std::fprintf(stderr, "%s: note: %s\n", file.c_str(), note.c_str());

    const std::string rows = art::row_lines(imported.canvas, frame.blank_glyph);
    const std::string old_text = read_text(content_dir / relative);
    const std::optional<std::string> new_text =
        picture ? art::replace_picture_rows(old_text, credit_line(file, imported), rows)
                : art::replace_entry_rows(old_text, key, number, credit_line(file, imported), rows);
    if (!new_text) fail((content_dir / relative).string() + ": has no rows to replace");
    if (!compiler_accepts(content_dir, relative, *new_text)) {
        fail(file.string() + ": refused by the content compiler; " + (content_dir / relative).string() +
             " is left as it was");
    }
    write_text(content_dir / relative, *new_text);
    std::printf("wrote %s\n", (content_dir / relative).c_str());
    return 0;
}
