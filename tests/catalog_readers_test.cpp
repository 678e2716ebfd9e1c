// The list reader and the entry reader over catalog files written for each case.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalog/catalog.hpp"
#include "console/console.hpp"
#include "run_end/run_end.hpp"
#include "tests/support/catalog_fixture.hpp"
#include "tests/support/runtime_error.hpp"
#include "hosts/scripted/scripted_host.hpp"

namespace {

// What a reader is given and what it gives back.
struct ReaderData {
    // Bound to Zud4.Dat in SetUp; the readers open and close it themselves.
    files::TextFile catalog_file;
    ShortString<60> section_key;
    // How many entries the list reader may take; zero sets no limit, as a test below shows.
    std::uint8_t entry_count = 0;
    // Counts markers from 1 after the section key.
    std::uint8_t chosen_entry = 0;
    // Indexed from 1 to list_slots; slots a reader does not reach keep what they held.
    catalog::TitleSlots list_titles;
    catalog::DescriptionSlots list_descriptions;
    std::uint8_t counter = 0;  // the entries the list reader counted
    catalog::EntryDetails details;
};

// The reader state is one static object, so the capture-free lambdas in run_list and run_entry can
// reach it.
class ReaderTest : public CatalogFixture {
protected:
    void SetUp() override {
        CatalogFixture::SetUp();
        // The static data outlives each test, so it is reset here; otherwise slots and counts
        // would carry over.
        data = ReaderData{};
        files::bind(data.catalog_file, "Zud4.Dat");
    }
    void TearDown() override {
        // Only a file still open is closed; the readers close it themselves when they return
        // normally.
        if (data.catalog_file.open) files::close(data.catalog_file);
        CatalogFixture::TearDown();
    }

    static ReaderData& reader() { return data; }

    // Fills every slot with a marker text so a test can tell which slots a reader wrote.
    static void fill_slots(std::string_view title, std::string_view description) {
        for (int slot = 1; slot <= catalog::list_slots; ++slot) {
            reader().list_titles[slot] = title;
            reader().list_descriptions[slot] = description;
        }
    }

    // Runs a reader; the exit code when a check ended the run, -1 when it returned.
    template <typename Reader>
    static int run(Reader run_reader) {
        try {
            run_reader();
        } catch (const scripted::ProgramExit& exit) {
            return exit.code;
        }
        return -1;
    }
    static int run_list() {
        return run([] {
            // The list reader returns how many entries it counted; that goes into counter.
            data.counter = catalog::load_section_list(data.catalog_file, data.section_key.view(), data.entry_count,
                                                      data.list_titles, data.list_descriptions);
        });
    }
    static int run_entry() {
        return run([] {
            data.details = catalog::load_entry_details(data.catalog_file, data.section_key.view(), data.chosen_entry);
        });
    }

    static std::vector<std::string> titles(int from, int to) {
        std::vector<std::string> out;
        for (int slot = from; slot <= to; ++slot) out.emplace_back(reader().list_titles[slot].view());
        return out;
    }

    // Inline static, so one instance is shared by the static helpers and the lambdas.
    static inline ReaderData data;

    static std::string entry(std::string_view title, std::string_view author, std::string_view description,
                             std::string_view count) {
        // Five lines, each ended by CR LF: the marker, title, author, description and line count.
        return crlf_lines({marker, title, author, description, count});
    }
};

// Two sections the way the shipped catalog holds them: no EOS, no EOF.
// clang-format off
const std::string two_sections = ".\r\n" "intro\r\n" +
    std::string(marker) + "\r\nwelcome\r\nthe editors\r\nthe editor speaks\r\n17\r\n" +
    std::string(marker) + "\r\nread me\r\nthe editors\r\nkeys and credits\r\n35\r\n" +
    "arti\r\n" +
    std::string(marker) + "\r\nshading\r\nkelpie\r\nhalftone blocks\r\n141\r\n";
// clang-format on

TEST_F(ReaderTest, ListReadsTitlesAndDescriptionsOfItsSection) {
    write_file("Zud4.Dat", two_sections);
    // Slot 3 keeps its stale text, showing the reader stops after the two entries asked for.
    fill_slots("stale", "stale");
    reader().section_key.assign("intro");
    reader().entry_count = 2;
    EXPECT_EQ(run_list(), -1);
    EXPECT_EQ(titles(1, 3), (std::vector<std::string>{"welcome", "read me", "stale"}));
    EXPECT_EQ(reader().list_descriptions[1], "the editor speaks");
    EXPECT_EQ(reader().list_descriptions[2], "keys and credits");
    EXPECT_EQ(reader().counter, 2);
    // The list reader closes the catalog before returning.
    EXPECT_FALSE(reader().catalog_file.open);
}

TEST_F(ReaderTest, ListSearchAndStopRules) {
    // Each entry is five lines led by the marker; the key line must match exactly, and reading
    // stops at EOS, at an EOS or EOF author, at Ctrl-Z, at the count or at the end.
    const std::string e1 = entry("one", "a", "d1", "1");
    const std::string e2 = entry("two", "b", "d2", "2");
    const std::string e3 = entry("three", "c", "d3", "3");
    struct Case {
        const char* what;
        std::string file;
        const char* key;
        std::uint8_t count;
        std::vector<std::string> slots_1_to_3;
    } const cases[] = {
        // clang-format off
        {"a key not held leaves every slot", ".\r\nsec\r\n" + e1, "other", 2, {"old", "old", "old"}},
        {"a key with a trailing blank is not found", "sec \r\n" + e1, "sec", 1, {"old", "old", "old"}},
        {"letter case counts", "SEC\r\n" + e1, "sec", 1, {"old", "old", "old"}},
        {"EOS after one entry fills one slot", "sec\r\n" + e1 + "EOS\r\n" + e2, "sec", 3, {"one", "old", "old"}},
        {"without EOS the next section's entries follow", "sec\r\n" + e1 + "next\r\n" + e2 + e3, "sec", 3,
         {"one", "two", "three"}},
        {"the count ends the reading", "sec\r\n" + e1 + e2 + e3, "sec", 2, {"one", "two", "old"}},
        {"an author EOS ends it after that entry", "sec\r\n" + entry("one", "EOS", "d", "1") + e2, "sec", 3,
         {"one", "old", "old"}},
        {"an author EOF ends it too", "sec\r\n" + entry("one", "EOF", "d", "1") + e2, "sec", 3,
         {"one", "old", "old"}},
        {"a search ended by EOF reads on from the next line", ".\r\nEOF\r\n" + e1 + e2, "sec", 3,
         {"one", "two", "old"}},
        {"EOF as the last line reads nothing more", ".\r\n" + e1 + "EOF\r\n", "sec", 3, {"old", "old", "old"}},
        {"LF-only line ends make one long line", "sec\n" + std::string(marker) + "\none\na\nd\n1\n", "sec", 1,
         {"old", "old", "old"}},
        {"Ctrl-Z hides what follows", "sec\r\n" + e1 + "\x1A" + e2, "sec", 3, {"one", "old", "old"}},
        {"the rest of a long line is skipped, not read as a line", std::string(255, 'x') + "sec\r\n" + e1, "sec",
         1, {"old", "old", "old"}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("Zud4.Dat", c.file);
        // Every slot starts as old, so each case lists exactly which of slots 1 to 3 the reader
        // wrote.
        fill_slots("old", "old");
        reader().section_key.assign(c.key);
        reader().entry_count = c.count;
        // None of these layouts ends the run; every case returns normally.
        EXPECT_EQ(run_list(), -1);
        EXPECT_EQ(titles(1, 3), c.slots_1_to_3);
    }
}

TEST_F(ReaderTest, ListCutsTitlesAndDescriptionsToTheirCapacity) {
    const std::string title(31, 'T');
    const std::string description(90, 'D');
    write_file("Zud4.Dat", "sec\r\n" + entry(title, "a", description, "1") + entry("next", "b", "d", "2"));
    reader().section_key.assign("sec");
    reader().entry_count = 2;
    EXPECT_EQ(run_list(), -1);
    // The title is cut to 30 characters and the description to 78, and the next entry is still
    // read from the right line.
    EXPECT_EQ(reader().list_titles[1], title.substr(0, 30));
    EXPECT_EQ(reader().list_descriptions[1], description.substr(0, 78));
    EXPECT_EQ(reader().list_titles[2], "next");
}

TEST_F(ReaderTest, ListWithACountOfZeroReadsOnWithoutRunningOffTheSlots) {
    std::string file = "sec\r\n";
    for (int i = 1; i <= 25; ++i) file += entry("t" + std::to_string(i), "a", "d", "1");
    write_file("Zud4.Dat", file);
    reader().section_key.assign("sec");
    // With a count of zero the reader goes through all 25 entries, as counter shows, and slot 20
    // still holds the twentieth title.
    reader().entry_count = 0;
    EXPECT_EQ(run_list(), -1);
    EXPECT_EQ(reader().list_titles[20], "t20");
    EXPECT_EQ(reader().counter, 25);
}

TEST_F(ReaderTest, EntryDetailsFollowTheNthMarkerAfterTheKey) {
    // Between the two entries come EOS, EOF and another key; the entry reader counts markers
    // through all of them, so entry 2 is the one under other.
    const std::string file = ".\r\nsec\r\n" + entry("one", "ann", "d1", "17") + "EOS\r\nEOF\r\nother\r\n" +
                             entry(std::string(31, 'T'), std::string(40, 'A'), "d2", "35");
    struct Case {
        const char* key;
        std::uint8_t chosen;
        std::string title;
        std::string author;
        std::uint8_t line_count;
    } const cases[] = {
        {"sec", 1, "one", "ann", 17},
        // EOS, EOF and other keys mean nothing here; the title and author are cut to 30
        {"sec", 2, std::string(30, 'T'), std::string(30, 'A'), 35},
        {"sec", 3, "", "", 0},     // fewer markers: read to the end
        {"absent", 1, "", "", 0},  // a key not held: read to the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.chosen));
        write_file("Zud4.Dat", file);
        // Old values are planted so a case that finds no entry shows the reader clearing title,
        // author and count.
        reader().details.title.assign("old");
        reader().details.author.assign("old");
        reader().details.line_count = 99;
        reader().section_key.assign(c.key);
        reader().chosen_entry = c.chosen;
        EXPECT_EQ(run_entry(), -1);
        EXPECT_EQ(reader().details.title, c.title);
        EXPECT_EQ(reader().details.author, c.author);
        EXPECT_EQ(reader().details.line_count, c.line_count);
        // The entry reader closes the catalog in every case, found or not.
        EXPECT_FALSE(reader().catalog_file.open);
    }
}

// The count line is read as a number and kept in one byte: 300 becomes 44 and -1 becomes 255, a $
// prefix reads hex, and text after a blank is ignored, while text joined to the digits ends the
// run with 106.
TEST_F(ReaderTest, LineCountsAreKeptModulo256OrEndTheRunWith106) {
    struct Case {
        std::string count_and_rest;  // the first entry's count line and what follows it
        int exit_code;               // -1: the reader returned
        std::uint8_t line_count;
    } const cases[] = {
        {"206\r\n", -1, 206},
        {"300\r\n", -1, 44},
        {"-1\r\n", -1, 255},
        {"$FF\r\n", -1, 255},
        {"12 abc\r\n", -1, 12},
        {"12abc\r\n", 106, 0},
        // An empty count line passes over the next marker and takes the next title as the number.
        {"\r\n" + entry("not a number", "b", "d", "5"), 106, 0},
        {"\r\n" + entry("99", "b", "d", "5"), -1, 99},
        {"\r\n", -1, 0},  // as the file's last line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count_and_rest);
        // A case ending in 106 leaves screen and error state behind, so both are reset first.
        console::reset_state();
        run_end::reset_state();
        write_file("Zud4.Dat", "sec\r\n" + crlf_lines({marker, "one", "ann", "d1"}) + c.count_and_rest);
        reader().section_key.assign("sec");
        reader().chosen_entry = 1;
        EXPECT_EQ(run_entry(), c.exit_code);
        // The count is compared only when the reader returned.
        if (c.exit_code == -1) {
            EXPECT_EQ(reader().details.line_count, c.line_count);
        }
    }
}

// With no catalog file, the list reader's first read ends the run with 2 and a runtime error
// message, and the slots keep their old text.
TEST_F(ReaderTest, AMissingCatalogEndsTheRunWith2AtTheFirstRead) {
    reader().section_key.assign("intro");
    reader().entry_count = 2;
    reader().chosen_entry = 1;
    fill_slots("kept", "kept");
    EXPECT_EQ(run_list(), 2);
    EXPECT_EQ(reader().list_titles[1], "kept");
    EXPECT_TRUE(is_runtime_error_message(scripted::standard_output(), 2)) << scripted::standard_output();

    // The second run must start clean so that its own message and exit code are checked, not the
    // first run's.
    console::reset_state();

    run_end::reset_state();
    scripted::reset();
    EXPECT_EQ(run_entry(), 2);
    EXPECT_TRUE(is_runtime_error_message(scripted::standard_output(), 2)) << scripted::standard_output();
}

}  // namespace
