// Every #include in the source tree held against the table of rooms: a file may include its own
// room's headers and those of the rooms its row names, which lie below it; an include that points
// up, or into a room the table does not know, fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Room {
    std::string_view name;
    // The paths that belong to it, relative to the source tree: a folder ends in '/'. The longest
    // match decides, so a file can sit in a room other than its folder's.
    std::vector<std::string_view> places;
    // The rooms its files may include besides its own.
    std::vector<std::string_view> may_include;
};

// From the ground up. The seam is what the console and its hosts share: the host's door and the
// types it speaks in. Hosts stand beside the console and know nothing of the logic above it.
const std::vector<Room>& rooms() {
    static const std::vector<Room> table = {
        {"base", {"base/"}, {}},
        {"seam",
         {"console/host.hpp", "console/screen.hpp", "console/key_codes.hpp", "console/key_ring.hpp",
          "console/teletype.hpp"},
         {"base"}},
        {"run_end", {"run_end/"}, {"seam", "base"}},
        {"console", {"console/"}, {"run_end", "seam", "base"}},
        {"terminal_host", {"hosts/terminal/"}, {"seam", "base"}},
        {"web_host", {"hosts/web/"}, {"seam", "base"}},
        {"scripted_host", {"hosts/scripted/"}, {"seam", "base"}},
        {"files", {"files/"}, {"console", "run_end", "seam", "base"}},
        // The content compiler's output (build/generated) counts as the content it compiles.
        {"content", {"content/", "catalog_tail.hpp"}, {"seam", "base"}},
        {"catalog", {"catalog/"}, {"files", "content", "console", "run_end", "seam", "base"}},
        {"menus", {"menus/"}, {"catalog", "content", "console", "run_end", "seam", "base"}},
        {"viewer", {"viewer/"}, {"content", "console", "run_end", "seam", "base"}},
        {"shell", {"shell/"}, {"menus", "viewer", "catalog", "files", "content", "console", "run_end", "seam", "base"}},
        // Runs before the content it compiles exists: it reads only the tables it checks against.
        {"content_compiler", {"tools/content_compiler/"}, {"catalog", "content", "seam", "base"}},
        {"tools",
         {"tools/"},
         {"content_compiler", "shell", "menus", "viewer", "catalog", "files", "content", "console", "run_end", "seam",
          "base", "terminal_host", "web_host", "scripted_host"}},
        {"tests",
         {"tests/", "bench/", "fuzz/"},
         {"tools", "content_compiler", "shell", "menus", "viewer", "catalog", "files", "content", "console", "run_end",
          "seam", "base", "terminal_host", "web_host", "scripted_host"}},
    };
    return table;
}

// The room of a path relative to the source tree; empty when none claims it.
std::string_view room_of(std::string_view path) {
    std::string_view best;
    std::size_t best_length = 0;
    for (const Room& room : rooms()) {
        for (const std::string_view place : room.places) {
            const bool matches = place.ends_with('/') ? path.starts_with(place) : path == place;
            if (matches && place.size() > best_length) {
                best = room.name;
                best_length = place.size();
            }
        }
    }
    return best;
}

// Why `from` may not include `to`; empty when it may.
std::string refusal(std::string_view from, std::string_view to) {
    const std::string_view from_room = room_of(from);
    const std::string_view to_room = room_of(to);
    if (from_room.empty()) return std::string(from) + " is in no room of the table";
    if (to_room.empty()) return std::string(from) + " includes " + std::string(to) + ", which is in no room";
    if (from_room == to_room) return {};
    const auto room = std::find_if(rooms().begin(), rooms().end(), [&](const Room& r) { return r.name == from_room; });
    if (std::find(room->may_include.begin(), room->may_include.end(), to_room) != room->may_include.end()) return {};
    return std::string(from) + " (" + std::string(from_room) + ") includes " + std::string(to) + " (" +
           std::string(to_room) + "), which is not below it";
}

struct Include {
    std::string from;
    std::string to;
};

// The project's own includes ("..."), in every C++ file of the tree but the builds' and the
// installed packages'.
std::vector<Include> project_includes(const fs::path& root) {
    static const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Include> found;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), root).generic_string();
        if (it->is_directory()) {
            const std::string name = it->path().filename().string();
            if (relative.starts_with("build") || name == ".git" || name == "node_modules") {
                it.disable_recursion_pending();
            }
            continue;
        }
        const std::string extension = it->path().extension().string();
        if (extension != ".cpp" && extension != ".hpp") continue;
        std::ifstream in(it->path());
        std::string line;
        std::smatch match;
        while (std::getline(in, line)) {
            if (std::regex_search(line, match, quoted)) found.push_back({relative, match[1].str()});
        }
    }
    return found;
}

TEST(Layering, EveryIncludePointsToItsOwnRoomOrOneBelow) {
    const std::vector<Include> includes = project_includes(ZUD_SOURCE_DIR);
    ASSERT_GT(includes.size(), 100U) << "the walk over " << ZUD_SOURCE_DIR << " found too little to judge";
    for (const Include& include : includes) {
        EXPECT_EQ(refusal(include.from, include.to), "");
    }
}

TEST(Layering, TheTableRefusesWhatPointsUpOrSideways) {
    struct Case {
        std::string_view from;
        std::string_view to;
        bool allowed;
    };
    const std::array<Case, 12> cases = {{
        {"base/real.cpp", "console/console.hpp", false},        // the ground reaching up
        {"files/text_file.cpp", "catalog/catalog.hpp", false},  // a layer reaching up
        {"console/console.cpp", "shell/shell.hpp", false},
        {"hosts/terminal/terminal_host.cpp", "console/console.hpp", false},  // a host into the logic
        {"hosts/scripted/scripted_host.cpp", "shell/shell.hpp", false},
        {"shell/shell.cpp", "tools/scripted_run/scripted_run.hpp", false},  // the system into its tools
        {"tools/content_compiler/contentc.cpp", "tests/support/catalog_fixture.hpp", false},
        {"run_end/run_end.cpp", "console/host.hpp", true},  // the seam lies below the run's end
        {"shell/shell.cpp", "catalog_tail.hpp", true},
        {"tests/viewer_test.cpp", "tools/scripted_run/scripted_run.hpp", true},
        {"tools/content_compiler/compile.cpp", "files/files.hpp", false},  // the compiler into the program
        {"tools/art/magazine.cpp", "tools/content_compiler/catalog_lines.hpp", true},
    }};
    for (const Case& c : cases) {
        EXPECT_EQ(refusal(c.from, c.to).empty(), c.allowed) << c.from << " -> " << c.to;
    }
    EXPECT_NE(refusal("newroom/thing.cpp", "base/real.hpp"), "") << "a folder the table does not know";
}

}  // namespace
