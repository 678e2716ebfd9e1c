// Prints, as JSON, what the scripted host shows for a key script: the intro's picture, the grid
// and cursor the program waits on before each step, the last picture, its standard output and
// exit code, and the screen at the end (the last picture with the standard output written over it
// at the cursor, as the web host writes the runtime error message). The browser tests drive the page with the same keys
// and compare cell for cell.
//
//   web_expected STEP...   each STEP one of: up down pgup pgdn home end f1 enter esc break,
//                          a single printable character, or either prefixed with "ahead:" (typed
//                          before the program started) or "rm:" (Zud4.Dat removed first)
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_codes.hpp"
#include "console/teletype.hpp"
#include "tests/e2e/expected_run.hpp"

namespace {

e2e::Step step_of(std::string_view word) {
    e2e::Step step;
    if (word.starts_with("ahead:")) {
        step = step_of(word.substr(6));
        step.typed_ahead = true;
        return step;
    }
    if (word.starts_with("rm:")) {
        step = step_of(word.substr(3));
        step.remove_catalog_first = true;
        return step;
    }
    struct Named {
        std::string_view name;
        e2e::Step step;
    };
    const Named named[] = {
        {"up", e2e::extended(key_codes::up)},        {"down", e2e::extended(key_codes::down)},
        {"pgup", e2e::extended(key_codes::page_up)}, {"pgdn", e2e::extended(key_codes::page_down)},
        {"home", e2e::extended(key_codes::home)},    {"end", e2e::extended(key_codes::end)},
        {"f1", e2e::extended(key_codes::f1)},        {"enter", e2e::key(key_codes::enter)},
        {"esc", e2e::key(key_codes::esc)},           {"break", e2e::ctrl_break()},
    };
    for (const Named& n : named) {
        if (word == n.name) return n.step;
    }
    if (word.size() == 1 && word[0] >= ' ' && word[0] < 127) return e2e::key(static_cast<std::uint8_t>(word[0]));
    throw std::invalid_argument("unknown step: " + std::string(word));
}

void print_frame(const scripted::Frame& frame) {
    std::string hex;
    hex.reserve(frame.grid.size() * 2);
    for (const std::uint8_t byte : frame.grid) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    std::cout << "{\"grid\":\"" << hex << "\",\"column\":" << frame.cursor.column << ",\"row\":" << frame.cursor.row
              << ",\"shape\":" << static_cast<int>(frame.cursor.shape) << "}";
}

std::string json_text(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::vector<e2e::Step> steps;
        for (int i = 1; i < argc; ++i) steps.push_back(step_of(argv[i]));
        const e2e::Expected expected = e2e::expected_run(steps);
        std::cout << "{\"intro\":";
        print_frame(expected.intro);
        std::cout << ",\"waiting\":[";
        for (std::size_t i = 0; i < expected.waiting.size(); ++i) {
            if (i > 0) std::cout << ",";
            print_frame(expected.waiting[i]);
        }
        std::cout << "],\"last\":";
        print_frame(expected.last);
        scripted::Frame ended = expected.last;
        teletype::write(ended.grid, ended.cursor, expected.standard_output,
                        teletype::Pen{teletype::Colours::cells_own, 0});
        std::cout << ",\"ended\":";
        print_frame(ended);
        std::cout << ",\"stdout\":" << json_text(expected.standard_output) << ",\"exit_code\":" << expected.exit_code
                  << "}\n";
    } catch (const std::exception& error) {
        std::cerr << "web_expected: " << error.what() << "\n";
        return 1;
    }
}
