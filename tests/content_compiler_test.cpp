// The content compiler refuses, with file and line, sources that would break the reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "tools/content_compiler/content_compiler.hpp"
#include "tools/scratch/scratch.hpp"

namespace {

namespace fs = std::filesystem;

// Reads the whole file byte for byte, so CR LF pairs and multi-byte UTF-8 stay unchanged.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncates the file and rewrites it in binary mode, the counterpart of slurp.
void spit(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Replaces the first occurrence of `from` in the file.
void replace_in(const fs::path& path, const std::string& from, const std::string& to) {
    // Only the first match is replaced. The ASSERT returns from this helper alone: the test fails,
    // but the caller goes on.
    std::string text = slurp(path);
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in " << path;
    text.replace(at, from.size(), to);
    spit(path, text);
}

struct Outcome {
    int status;
    std::string messages;
};

// Runs the compiler executable named by ZUD_CONTENTC on the source and output directories.
// Standard error is joined to standard output, so messages hold both streams. status is the wait
// status from pclose, which is 0 only when the compiler exits with 0.
Outcome compile(const fs::path& sources, const fs::path& out) {
    fs::create_directories(out);
    const std::string command = std::string(ZUD_CONTENTC) + " '" + sources.string() + "' '" + out.string() + "' 2>&1";
    Outcome run{0, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.messages += buffer;
    run.status = ::pclose(pipe);
    return run;
}

class ContentCompiler : public ::testing::Test {
protected:
    // Each test gets a fresh scratch directory holding a copy of the shipped content, so spoiling
    // it never touches ZUD_CONTENT_DIR. The directory sits in an optional so TearDown can destroy
    // it.
    void SetUp() override {
        scratch_directory.emplace("zud-content");
        root = scratch_directory->path();
        fs::copy(ZUD_CONTENT_DIR, root / "content", fs::copy_options::recursive);
    }
    void TearDown() override { scratch_directory.reset(); }
    std::optional<scratch::Directory> scratch_directory;
    fs::path root;
};

TEST_F(ContentCompiler, TheShippedSourcesCompile) {
    const Outcome run = compile(root / "content", root / "out");
    EXPECT_EQ(run.status, 0) << run.messages;
    // A successful run must also leave tail.bin in the output directory.
    EXPECT_TRUE(fs::exists(root / "out" / "tail.bin"));
}

TEST_F(ContentCompiler, LetsArtAndPunctuationRunUnderTheViewersMarks) {
    // The inserted row puts "███:" in columns 1-4, 68 spaces in 5-72, "|____|" in 73-78 and "██"
    // in 79-80. These match the viewer's colon and corner marks exactly, and the compiler accepts
    // them even though other characters in those columns are refused.
    replace_in(root / "content/articles/unit4.txt", "\n|\n", "\n|{1}███:" + std::string(68, ' ') + "|____|██\n");
    const Outcome run = compile(root / "content", root / "out");
    EXPECT_EQ(run.status, 0) << run.messages;
}

TEST_F(ContentCompiler, RefusesFaultsWithFileAndLine) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        const char* expected;  // part of the message
    };
    // Each case spoils one source through replace_in. The compiler must then fail, with a message
    // containing the given fragment, which mostly names the file and line.
    const Case cases[] = {
        // clang-format off
        {"a glyph outside code page 437",
         [](const fs::path& c) { replace_in(c / "articles/unit5.txt", "\n|", "\n|€"); },
         "unit5.txt:"},
        {"a row wider than 80 cells",
         [](const fs::path& c) { replace_in(c / "articles/unit8.txt", "\n|", "\n|" + std::string(81, 'w') + "\n#"); },
         "more than 80"},
        {"a unit row too many",
         [](const fs::path& c) { replace_in(c / "articles/unit4.txt", "\n|", "\n|extra row\n|"); },
         "its run is 202"},
        {"entries out of order",
         [](const fs::path& c) { replace_in(c / "articles/unit3.txt", "@entry inter 2", "@entry inter 3"); },
         "stored order"},
        {"a picture without its mark",
         [](const fs::path& c) { replace_in(c / "pictures/viewer.txt", "|____|", "|___-|"); },
         "viewer.txt:row 9"},
        {"a star above the intro's title",
         [](const fs::path& c) { replace_in(c / "pictures/intro.txt", "\n|\n", "\n|    *\n"); },
         "intro.txt:row 1"},
        {"a hill below the intro's title, where the caption and the bar are drawn",
         [](const fs::path& c) {
             // The last of the seven empty rows after the {8} line gets a hill; the message must
             // name row 23.
             replace_in(c / "pictures/intro.txt", "{8}──\n|\n|\n|\n|\n|\n|\n|\n", "{8}──\n|\n|\n|\n|\n|\n|\n|   ▄▄▄\n");
         },
         "intro.txt:row 23"},
        {"blinking colour",
         [](const fs::path& c) { replace_in(c / "articles/unit1.txt", "\n|", "\n|{9F}"); },
         "would blink"},
        {"a gallery piece whose first row lies under the viewer's marks",
         [](const fs::path& c) {
             replace_in(c / "articles/unit2.txt", "@entry asc11 1\n|", "@entry asc11 1\n|   █\n#");
         },
         ": asc11 1: column 4 of the first row"},
        {"a word in column 4, under the viewer's colon",
         [](const fs::path& c) { replace_in(c / "articles/unit4.txt", "\n|\n", "\n|   words\n"); },
         "unit4.txt:4: column 4 holds 'w', under the viewer's marks"},
        {"a digit in columns 73-78, under the viewer's corner",
         [](const fs::path& c) { replace_in(c / "articles/unit6.txt", "\n|\n", "\n|" + std::string(77, ' ') + "7\n"); },
         "unit6.txt:5: column 78 holds '7'"},
        {"an accented letter under the corner",
         [](const fs::path& c) { replace_in(c / "articles/unit7.txt", "\n|\n", "\n|" + std::string(72, '-') + "é\n"); },
         "unit7.txt:5: column 73 holds 'é'"},
        {"a catalog count that disagrees",
         [](const fs::path& c) { replace_in(c / "catalog.txt", "\n141\n", "\n142\n"); },
         "catalog.txt:17: arti 1"},
        {"a catalog section out of order",
         [](const fs::path& c) { replace_in(c / "catalog.txt", "arti\n", "artx\n"); },
         "section key line"},
        // clang-format on
    };
    // The content is removed and copied again for every case, so each spoil meets unspoiled
    // sources.
    for (const Case& c : cases) {
        fs::remove_all(root / "content");
        fs::copy(ZUD_CONTENT_DIR, root / "content", fs::copy_options::recursive);
        c.spoil(root / "content");
        const Outcome run = compile(root / "content", root / "out");
        EXPECT_NE(run.status, 0) << c.name;
        EXPECT_NE(run.messages.find(c.expected), std::string::npos) << c.name << ":\n" << run.messages;
    }
}

// In process, a source given as text is checked in place of the file, whose name the faults
// carry, and nothing on disk is read in its stead or changed.
TEST_F(ContentCompiler, ChecksAReplacedSourceInProcessUnderItsRealName) {
    const fs::path viewer = root / "content/pictures/viewer.txt";
    const std::string shipped = slurp(viewer);
    std::string spoiled = shipped;
    spoiled.replace(spoiled.find("|____|"), 6, "|___-|");
    const content_compiler::Sources sources{(root / "content").string(), "pictures/viewer.txt", spoiled};
    content_compiler::Diagnostics diagnostics;
    content_compiler::compile(sources, diagnostics);
    ASSERT_EQ(diagnostics.faults.size(), 1U);
    // rfind at position 0 checks that the fault begins with the full path followed by ":row 9:
    // column ".
    EXPECT_EQ(diagnostics.faults[0].rfind(viewer.string() + ":row 9: column ", 0), 0U) << diagnostics.faults[0];
    // The file on disk is still the shipped one after the in-process check.
    EXPECT_EQ(slurp(viewer), shipped);

    spit(viewer, spoiled);  // and the other way round: the good text stands in for a spoiled file
    content_compiler::Diagnostics none;
    // Now the disk holds the spoiled file while the shipped text is passed in its place, so a
    // clean result shows the disk copy was not read.
    content_compiler::compile({(root / "content").string(), "pictures/viewer.txt", shipped}, none);
    EXPECT_TRUE(content_compiler::clean(none)) << none.faults.front();
}

}  // namespace
