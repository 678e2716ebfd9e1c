#include "console/terminal/terminfo_caps.hpp"

#include <string_view>

#include "console/terminal/terminfo_lookup.hpp"

namespace terminfo_caps {
namespace {

// A string capability, without the delay padding ($<5>) that only a real teletype needs.
template <std::size_t N>
bool string_capability(const char* name, ShortString<N>& into) {
    const char* value = terminfo_lookup::string(name);
    if (value == nullptr) return false;
    std::array<char, N> kept{};
    std::size_t length = 0;
    for (std::string_view rest(value); !rest.empty() && length < N;) {
        if (rest.starts_with("$<")) {
            const std::size_t close = rest.find('>');
            if (close != std::string_view::npos) {
                rest.remove_prefix(close + 1);
                continue;
            }
        }
        kept[length++] = rest.front();
        rest.remove_prefix(1);
    }
    into.assign(std::string_view(kept.data(), length));
    return true;
}

// Whether a parametrised capability, filled in, reads exactly as the encoder writes it.
bool expands_to(const char* name, std::string_view expected, int first, int second = 0) {
    const char* format = terminfo_lookup::string(name);
    if (format == nullptr) return false;
    const char* text = terminfo_lookup::with_parameters(format, first, second);
    return text != nullptr && std::string_view(text) == expected;
}

struct KeyCapability {
    const char* name;
    std::uint8_t second;
};

constexpr std::array<KeyCapability, max_keys> key_capabilities = {{
    {"kcuu1", 72}, {"kcud1", 80}, {"kcub1", 75}, {"kcuf1", 77}, {"kpp", 73},  {"knp", 81},  {"khome", 71},
    {"kend", 79},  {"kich1", 82}, {"kdch1", 83}, {"kf1", 59},   {"kf2", 60},  {"kf3", 61},  {"kf4", 62},
    {"kf5", 63},   {"kf6", 64},   {"kf7", 65},   {"kf8", 66},   {"kf9", 67},  {"kf10", 68},
}};

}  // namespace

Capabilities read(const char* name) {
    Capabilities caps;
    caps.terminal.colours = frame_encoder::Colours::eight;
    caps.terminal.scroll_lines = false;
    if (!terminfo_lookup::load(name)) return caps;
    caps.described = true;

    caps.terminal.colours = terminfo_lookup::number("colors") >= 16 ? frame_encoder::Colours::sixteen : frame_encoder::Colours::eight;
    string_capability("civis", caps.terminal.hide_cursor);
    string_capability("cnorm", caps.terminal.show_cursor);
    caps.terminal.scroll_region = terminfo_lookup::string("csr") != nullptr;
    // Scrolling the region by SU and SD, in the ECMA-48 forms only. A description's bce, ech and
    // rep go unused: the programs that claim a type do not all have them (see frame_encoder.hpp).
    caps.terminal.scroll_lines = expands_to("indn", "\x1b[2S", 2) && expands_to("rin", "\x1b[2T", 2);
    // The cursor style (DECSCUSR) is an extension some descriptions carry: 3 is a blinking
    // underline, like the PC's. Where it is missing the terminal's own cursor stands in.
    if (const char* style = terminfo_lookup::string("Ss"); style != nullptr) {
        caps.terminal.underline_shape.assign(terminfo_lookup::with_parameter(style, 3));
        if (!string_capability("Se", caps.terminal.normal_shape)) {
            caps.terminal.normal_shape.assign(terminfo_lookup::with_parameter(style, 0));
        }
    }
    string_capability("clear", caps.clear);
    string_capability("sgr0", caps.reset_attributes);
    string_capability("smkx", caps.keypad_on);
    string_capability("rmkx", caps.keypad_off);
    for (const KeyCapability& k : key_capabilities) {
        if (string_capability(k.name, caps.keys[caps.key_count].bytes)) {
            caps.keys[caps.key_count++].key = key_codes::KeyStroke{0, k.second};
        }
    }
    terminfo_lookup::unload();
    return caps;
}

void teach(const Capabilities& capabilities, key_decoder::Decoder& decoder) {
    for (std::size_t i = 0; i < capabilities.key_count; ++i) {
        key_decoder::learn(decoder, capabilities.keys[i].bytes.view(), capabilities.keys[i].key);
    }
}

}  // namespace terminfo_caps
