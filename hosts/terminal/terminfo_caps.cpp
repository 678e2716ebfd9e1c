#include "hosts/terminal/terminfo_caps.hpp"

#include <string_view>

#include "hosts/terminal/terminfo_lookup.hpp"

namespace terminfo_caps {
namespace {

// Keeps a capability's text whole, without the delay padding ($<5>) that only a real teletype
// needs. No text (absent, or a parametrised one the library could not fill in) or one too long
// to keep is false, and `into` stays as it was: a sequence cut short would leave the terminal
// waiting for its end and take what follows as part of it.
template <std::size_t N>
bool keep_whole(const char* value, ShortString<N>& into) {
    if (value == nullptr) return false;
    std::array<char, N> kept{};
    std::size_t length = 0;
    for (std::string_view rest(value); !rest.empty();) {
        if (rest.starts_with("$<")) {
            const std::size_t close = rest.find('>');
            if (close != std::string_view::npos) {
                rest.remove_prefix(close + 1);
                continue;
            }
        }
        if (length == N) return false;
        kept[length++] = rest.front();
        rest.remove_prefix(1);
    }
    into.assign(std::string_view(kept.data(), length));
    return true;
}

template <std::size_t N>
bool string_capability(const char* name, ShortString<N>& into) {
    return keep_whole(terminfo_lookup::string(name), into);
}

// Whether a parametrised capability, filled in, reads exactly as the encoder writes it.
bool expands_to(const char* name, std::string_view expected, int first, int second = 0) {
    const char* format = terminfo_lookup::string(name);
    if (format == nullptr) return false;
    ShortString<32> text;
    return keep_whole(terminfo_lookup::with_parameters(format, first, second), text) && text.view() == expected;
}

// The cursor style (DECSCUSR) is an extension some descriptions carry: 3 is a blinking
// underline, like the PC's. The underline is taken only with a way back to the normal shape;
// where either is missing the terminal's own cursor stands in.
void read_cursor_shapes(frame_encoder::Terminal& terminal) {
    const char* style = terminfo_lookup::string("Ss");
    if (style == nullptr || !keep_whole(terminfo_lookup::with_parameter(style, 3), terminal.underline_shape)) return;
    if (!string_capability("Se", terminal.normal_shape) &&
        !keep_whole(terminfo_lookup::with_parameter(style, 0), terminal.normal_shape)) {
        terminal.underline_shape.clear();
    }
}

struct KeyCapability {
    const char* name;
    std::uint8_t second;
};

constexpr std::array<KeyCapability, max_keys> key_capabilities = {{
    {"kcuu1", key_codes::up},
    {"kcud1", key_codes::down},
    {"kcub1", key_codes::left},
    {"kcuf1", key_codes::right},
    {"kpp", key_codes::page_up},
    {"knp", key_codes::page_down},
    {"khome", key_codes::home},
    {"kend", key_codes::end},
    {"kich1", key_codes::insert},
    {"kdch1", key_codes::del},
    {"kf1", key_codes::function_key(1)},
    {"kf2", key_codes::function_key(2)},
    {"kf3", key_codes::function_key(3)},
    {"kf4", key_codes::function_key(4)},
    {"kf5", key_codes::function_key(5)},
    {"kf6", key_codes::function_key(6)},
    {"kf7", key_codes::function_key(7)},
    {"kf8", key_codes::function_key(8)},
    {"kf9", key_codes::function_key(9)},
    {"kf10", key_codes::function_key(10)},
}};

}  // namespace

Capabilities read(const char* name) {
    Capabilities caps;
    caps.terminal.colours = frame_encoder::Colours::eight;
    caps.terminal.scroll_lines = false;
    if (!terminfo_lookup::load(name)) return caps;
    caps.described = true;

    caps.terminal.colours =
        terminfo_lookup::number("colors") >= 16 ? frame_encoder::Colours::sixteen : frame_encoder::Colours::eight;
    string_capability("civis", caps.terminal.hide_cursor);
    string_capability("cnorm", caps.terminal.show_cursor);
    caps.terminal.scroll_region = terminfo_lookup::string("csr") != nullptr;
    // Scrolling the region by SU and SD, in the ECMA-48 forms only. A description's bce, ech and
    // rep go unused: the programs that claim a type do not all have them (see frame_encoder.hpp).
    caps.terminal.scroll_lines = expands_to("indn", "\x1b[2S", 2) && expands_to("rin", "\x1b[2T", 2);
    read_cursor_shapes(caps.terminal);
    string_capability("clear", caps.clear);
    string_capability("sgr0", caps.reset_attributes);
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
