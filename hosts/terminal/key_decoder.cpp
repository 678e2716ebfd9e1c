#include "hosts/terminal/key_decoder.hpp"

#include "base/cp437.hpp"

namespace key_decoder {
namespace {

constexpr std::uint8_t esc = 0x1B;
constexpr key_codes::KeyStroke extended(std::uint8_t second) { return key_codes::KeyStroke{0, second}; }
constexpr key_codes::KeyStroke character(std::uint8_t code) { return key_codes::KeyStroke{code, 0}; }
constexpr key_codes::KeyStroke esc_key = character(key_codes::esc);
constexpr key_codes::KeyStroke enter_key = character(key_codes::enter);
constexpr key_codes::KeyStroke up = extended(key_codes::up);
constexpr key_codes::KeyStroke down = extended(key_codes::down);
constexpr key_codes::KeyStroke left = extended(key_codes::left);
constexpr key_codes::KeyStroke right = extended(key_codes::right);
constexpr key_codes::KeyStroke home = extended(key_codes::home);
constexpr key_codes::KeyStroke end = extended(key_codes::end);
constexpr key_codes::KeyStroke page_up = extended(key_codes::page_up);
constexpr key_codes::KeyStroke page_down = extended(key_codes::page_down);
constexpr key_codes::KeyStroke insert = extended(key_codes::insert);
constexpr key_codes::KeyStroke del = extended(key_codes::del);
constexpr key_codes::KeyStroke shift_tab = extended(key_codes::shift_tab);
constexpr key_codes::KeyStroke none{0, 0};  // "no key": swallowed; the PC's 0/0 never comes from here

constexpr key_codes::KeyStroke function_key(int n) { return extended(key_codes::function_key(n)); }

void add(Keys& out, key_codes::KeyStroke key) {
    if (key.code == 0 && key.scan_code == 0) return;
    if (out.count < out.keys.size()) out.keys[out.count++] = key;
}

void clear(Decoder& d) {
    d.length = 0;
    d.overlong = false;
    d.in_string = false;
    d.string_escape = false;
}

// The second bytes that open a control string: OSC, DCS, APC, PM and SOS. A terminal answers
// queries with them (a colour, a capability); a late answer to another program's question can
// reach the reader as typed-ahead input.
bool opens_string(std::uint8_t byte) { return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X'; }

void push(Decoder& d, std::uint8_t byte) {
    if (d.length < max_sequence) {
        d.pending[d.length++] = byte;
    } else {
        d.overlong = true;
    }
}

// Bytes in a UTF-8 character that starts with `lead`; 0 for a byte that starts none.
int utf8_length(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// A byte that is a key on its own.
key_codes::KeyStroke single_byte_key(std::uint8_t byte) {
    switch (byte) {
        case 0x00: return extended(key_codes::ctrl_2);  // as the PC gives it
        case 0x0A: return enter_key;                    // some terminals send Enter as LF
        case 0x7F: return character(key_codes::backspace);
        default: return character(byte);
    }
}

// `CSI n ~` and rxvt's modified forms `CSI n ^`, `CSI n $`, `CSI n @`.
key_codes::KeyStroke numbered_key(int n) {
    // The numbers that name one key share a line.
    // clang-format off
    switch (n) {
        case 1: case 7: return home;
        case 2: return insert;
        case 3: return del;
        case 4: case 8: return end;
        case 5: return page_up;
        case 6: return page_down;
        case 11: case 12: case 13: case 14: case 15: return function_key(n - 10);
        case 17: case 18: case 19: case 20: case 21: return function_key(n - 11);
        case 23: case 24: return function_key(n - 12);
        default: return none;
    }
    // clang-format on
}

// Cursor keys and F1-F4 share their final bytes between CSI and SS3 forms.
key_codes::KeyStroke final_byte_key(std::uint8_t final) {
    // The final bytes that name one key share a line.
    // clang-format off
    switch (final) {
        case 'A': case 'a': return up;  // lower case: rxvt's Shift (CSI) and Ctrl (SS3) arrows
        case 'B': case 'b': return down;
        case 'C': case 'c': return right;
        case 'D': case 'd': return left;
        case 'H': return home;
        case 'F': return end;
        case 'P': case 'Q': case 'R': case 'S': return function_key(final - 'P' + 1);
        default: return none;
    }
    // clang-format on
}

// The keypad in application mode: SS3 M is its Enter, SS3 j-y its symbols and digits.
key_codes::KeyStroke keypad_key(std::uint8_t final) {
    if (final == 'M') return enter_key;
    if (final == 'X') return character('=');
    if (final >= 'j' && final <= 'y') {
        constexpr std::string_view keypad = "*+,-./0123456789";
        return character(static_cast<std::uint8_t>(keypad[final - 'j']));
    }
    return none;
}

// A whole sequence: Esc, the introducer ('[' or 'O'), parameters, the final byte.
key_codes::KeyStroke builtin_key(const std::uint8_t* seq, std::size_t length) {
    const std::uint8_t introducer = seq[1];
    const std::uint8_t final = seq[length - 1];
    if (introducer == 'O') {
        const key_codes::KeyStroke key = final_byte_key(final);
        return key.scan_code != 0 ? key : keypad_key(final);
    }
    if (length == 4 && seq[2] == '[') {  // the Linux console's F1-F5: CSI [ A to CSI [ E
        return final >= 'A' && final <= 'E' ? function_key(final - 'A' + 1) : none;
    }
    if (final == '~' || final == '^' || final == '$' || final == '@') {
        int n = 0;
        bool digits = false;
        for (std::size_t i = 2; i < length - 1 && seq[i] >= '0' && seq[i] <= '9' && n < 1000; ++i) {
            n = n * 10 + (seq[i] - '0');
            digits = true;
        }
        return digits ? numbered_key(n) : none;
    }
    if (final == 'Z') return shift_tab;
    // Private sequences (CSI ? ... or CSI > ...) are replies, not keys.
    if (length > 3 && (seq[2] == '?' || seq[2] == '>' || seq[2] == '<' || seq[2] == '=')) return none;
    return final_byte_key(final);
}

// Where the sequence proper starts: an Esc in front of it (Alt, as rxvt sends it) is skipped.
std::size_t body_start(const Decoder& d) { return d.length >= 2 && d.pending[1] == esc ? 1 : 0; }

void finish(Decoder& d, Keys& out) {
    if (!d.overlong) {
        const std::uint8_t* seq = d.pending.data() + body_start(d);
        const std::size_t length = d.length - body_start(d);
        key_codes::KeyStroke key = none;
        bool learned = false;
        for (std::size_t i = 0; i < d.learned_count && !learned; ++i) {
            const LearnedSequence& candidate = d.learned[i];
            if (candidate.length != length) continue;
            learned = true;
            for (std::size_t j = 0; j < length && learned; ++j) learned = candidate.bytes[j] == seq[j];
            if (learned) key = candidate.key;
        }
        add(out, learned ? key : builtin_key(seq, length));
    }
    clear(d);
}

void consume(Decoder& d, std::uint8_t byte, Keys& out);

// A byte with nothing pending.
void begin(Decoder& d, std::uint8_t byte, Keys& out) {
    if (byte == esc || utf8_length(byte) != 0) {
        push(d, byte);
        return;
    }
    if (byte >= 0x80) return;  // a stray UTF-8 continuation or an impossible byte
    add(out, single_byte_key(byte));
}

void consume_utf8(Decoder& d, std::uint8_t byte, Keys& out) {
    if ((byte & 0xC0) != 0x80) {  // cut short: the partial character is dropped
        clear(d);
        begin(d, byte, out);
        return;
    }
    push(d, byte);
    if (d.length < utf8_length(d.pending[0])) return;
    char32_t code_point = d.pending[0] & (0x7F >> d.length);
    for (std::size_t i = 1; i < d.length; ++i) code_point = (code_point << 6) | (d.pending[i] & 0x3F);
    clear(d);
    // A character the PC's font has is typed as its byte; any other is not a key there. Only a
    // printable byte: the font's glyphs for control codes (an arrow for Esc, a note for CR) are
    // characters on the screen, and typed they must not act as Esc or Enter.
    const int pc_byte = cp437::byte_for(code_point);
    if (pc_byte >= 0x20 && pc_byte != 0x7F) add(out, character(static_cast<std::uint8_t>(pc_byte)));
}

void consume_escape(Decoder& d, std::uint8_t byte, Keys& out) {
    const std::size_t start = body_start(d);
    if (d.length == start + 1) {  // Esc, or Esc Esc: waiting for an introducer
        if (byte == '[' || byte == 'O') {
            push(d, byte);
        } else if (byte == esc && start == 0) {
            push(d, byte);  // Alt+Esc, or the Alt prefix of a sequence
        } else if (start == 1) {
            add(out, esc_key);  // Esc Esc without a sequence: the first was the Esc key
            d.length = 1;
            consume(d, byte, out);
        } else if (opens_string(byte)) {
            push(d, byte);
            d.in_string = true;
        } else {
            clear(d);  // Alt with a character key: not a key on the PC
            if (byte >= 0x80) begin(d, byte, out);
        }
        return;
    }
    const bool csi = d.pending[start + 1] == '[';
    const std::size_t after_introducer = d.length - start - 2;
    if (csi && after_introducer == 0 && byte == '[') {  // the Linux console's function keys
        push(d, byte);
        return;
    }
    if (csi && after_introducer == 1 && d.pending[start + 2] == '[' && byte >= 0x40 && byte <= 0x7E) {
        push(d, byte);  // CSI [ x ends at its letter
        finish(d, out);
        return;
    }
    // rxvt ends Shift-modified keys with '$', which is otherwise an intermediate byte.
    if ((byte >= 0x40 && byte <= 0x7E) || (byte == '$' && csi)) {
        push(d, byte);
        finish(d, out);
    } else if (byte >= 0x20 && byte <= 0x3F) {
        push(d, byte);
    } else {  // a control byte breaks the sequence off: the part read is dropped
        clear(d);
        begin(d, byte, out);
    }
}

// A control string ends with BEL or ST (Esc and a backslash); CAN and SUB cancel it, and an Esc
// followed by anything else ends it and starts a sequence of its own.
void consume_string(Decoder& d, std::uint8_t byte, Keys& out) {
    if (d.string_escape) {
        clear(d);
        if (byte == '\\') return;
        push(d, esc);
        consume(d, byte, out);
        return;
    }
    if (byte == esc) {
        d.string_escape = true;
    } else if (byte == 0x07 || byte == 0x18 || byte == 0x1A) {
        clear(d);
    }
}

void consume(Decoder& d, std::uint8_t byte, Keys& out) {
    if (d.in_string) {
        consume_string(d, byte, out);
    } else if (d.length == 0) {
        begin(d, byte, out);
    } else if (d.pending[0] == esc) {
        consume_escape(d, byte, out);
    } else {
        consume_utf8(d, byte, out);
    }
}

void time_out(Decoder& d, Keys& out) {
    if (d.length > 0 && d.pending[0] == esc && d.length == body_start(d) + 1) {
        add(out, esc_key);
        if (d.length == 2) add(out, esc_key);
    }
    clear(d);
}

}  // namespace

void learn(Decoder& decoder, std::string_view sequence, key_codes::KeyStroke key) {
    if (sequence.size() < 2 || sequence.size() > max_sequence || sequence[0] != '\x1b') return;
    if (decoder.learned_count == max_learned) return;
    LearnedSequence& entry = decoder.learned[decoder.learned_count++];
    for (std::size_t i = 0; i < sequence.size(); ++i) entry.bytes[i] = static_cast<std::uint8_t>(sequence[i]);
    entry.length = static_cast<std::uint8_t>(sequence.size());
    entry.key = key;
}

Keys feed(Decoder& decoder, std::uint8_t byte, Micros now) {
    Keys out;
    if (decoder.length > 0 && now - decoder.last_byte >= esc_timeout) time_out(decoder, out);
    decoder.last_byte = now;
    consume(decoder, byte, out);
    return out;
}

Keys expire(Decoder& decoder, Micros now) {
    Keys out;
    if (decoder.length > 0 && now - decoder.last_byte >= esc_timeout) time_out(decoder, out);
    return out;
}

void bytes_were_waiting(Decoder& decoder, Micros now) {
    if (decoder.length > 0) decoder.last_byte = now;
}

Micros expiry_time(const Decoder& decoder) {
    return decoder.length > 0 ? decoder.last_byte + esc_timeout : host::forever;
}

}  // namespace key_decoder
