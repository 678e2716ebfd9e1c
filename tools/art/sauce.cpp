/*
 * Takes the SAUCE record off the end of a file and builds one for export. split looks for the id
 * in the last 128 bytes. If it is not there, split looks for a record cut short. Otherwise it
 * decodes the fields, finds any comment block, and drops the end-of-file mark to give the body's
 * length. encode writes the mark and a 128-byte record with no comment block.
 */
#include "tools/art/sauce.hpp"

#include <algorithm>
#include <string_view>

namespace art::sauce {
namespace {

constexpr std::string_view record_id = "SAUCE";
constexpr std::string_view version = "00";
constexpr std::string_view comment_id = "COMNT";

// The bounds test comes first, so an id that would run past the file's end gives false instead of
// a read beyond it.
bool holds_at(const std::vector<std::uint8_t>& file, std::size_t at, std::string_view text) {
    return at + text.size() <= file.size() &&
           std::equal(text.begin(), text.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
}

// A text field: trailing blanks and zero bytes are padding.
std::string text_field(const std::vector<std::uint8_t>& file, std::size_t at, std::size_t size) {
    // The caller keeps at + size within the file; split only reads fields inside the 128-byte
    // record.
    std::string text(file.begin() + static_cast<std::ptrdiff_t>(at),
                     file.begin() + static_cast<std::ptrdiff_t>(at + size));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

std::uint16_t word_at(const std::vector<std::uint8_t>& file, std::size_t at) {
    // Little-endian: bytes 34h 12h give 1234h.
    return static_cast<std::uint16_t>(file[at] | (file[at + 1] << 8));
}

void put_text(std::vector<std::uint8_t>& record, std::size_t at, std::size_t size, const std::string& text, char pad) {
    // A shorter text is padded with `pad`, and a longer one is cut to `size`.
    for (std::size_t i = 0; i < size; ++i) record[at + i] = static_cast<std::uint8_t>(i < text.size() ? text[i] : pad);
}

void put_word(std::vector<std::uint8_t>& record, std::size_t at, std::uint32_t value, std::size_t bytes) {
    // Low byte first: 80 in two bytes is 50h 00h.
    for (std::size_t i = 0; i < bytes; ++i) record[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

Split split(const std::vector<std::uint8_t>& file) {
    Split result;
    // Defaults to the whole file, so a file with no record is all art.
    result.body_size = file.size();
    if (file.size() < record_size || !holds_at(file, file.size() - record_size, record_id)) {
        // A record that lost its end still starts with its id somewhere in the last 127 bytes.
        const std::size_t from = file.size() > record_size ? file.size() - record_size + 1 : 0;
        for (std::size_t at = from; at + record_id.size() <= file.size(); ++at) {
            // The id counts only at the file's start or right after an end-of-file mark, so
            // "SAUCE" inside the art is not taken for a record. For example, an id at 150 in a
            // 200-byte file is reported as 50 of 128 bytes.
            if (holds_at(file, at, record_id) && (at == 0 || file[at - 1] == end_of_file_mark)) {
                result.refusal =
                    Refusal{at, "a SAUCE record cut short: " + std::to_string(file.size() - at) + " of its 128 bytes"};
                return result;
            }
        }
        // No record and no refusal: the whole file is the body.
        return result;
    }
    const std::size_t at = file.size() - record_size;
    Record record;
    record.offset = at;
    // The version is checked before any field is read.
    if (!holds_at(file, at + record_id.size(), version)) {
        result.refusal = Refusal{at + record_id.size(), "a SAUCE record of a version other than 00"};
        return result;
    }
    record.title = text_field(file, at + title_at, 35);
    record.author = text_field(file, at + author_at, 20);
    record.group = text_field(file, at + group_at, 20);
    record.date = text_field(file, at + date_at, 8);
    // The file size is two little-endian words, the low word first.
    record.file_size =
        static_cast<std::uint32_t>(word_at(file, at + file_size_at) | (word_at(file, at + file_size_at + 2) << 16));
    record.data_type = file[at + data_type_at];
    record.file_type = file[at + file_type_at];
    record.info1 = word_at(file, at + info1_at);
    record.info2 = word_at(file, at + info2_at);
    record.comment_lines = file[at + comments_at];
    record.flags = file[at + flags_at];
    record.font = text_field(file, at + font_at, 22);

    std::size_t body_end = at;
    if (record.comment_lines > 0) {
        // For example, 2 lines make a block of 5 + 128 = 133 bytes ending where the record starts.
        // The test block > at comes first, so the subtraction cannot wrap.
        const std::size_t block = comment_id.size() + record.comment_lines * comment_line_size;
        if (block > at || !holds_at(file, at - block, comment_id)) {
            result.refusal =
                Refusal{at + comments_at, "the SAUCE record announces " + std::to_string(record.comment_lines) +
                                              " comment lines, but no comment block precedes it"};
            return result;
        }
        body_end = at - block;
    }
    // At most one end-of-file mark is dropped: the one just before the comment block or the
    // record.
    if (body_end > 0 && file[body_end - 1] == end_of_file_mark) --body_end;
    result.body_size = body_end;
    result.record = record;
    return result;
}

std::vector<std::uint8_t> encode(const Record& record) {
    // One byte for the mark plus the record, 129 in all.
    std::vector<std::uint8_t> bytes(1 + record_size, 0);
    bytes[0] = end_of_file_mark;
    std::vector<std::uint8_t> fields(record_size, 0);
    put_text(fields, 0, 5, std::string(record_id), ' ');
    put_text(fields, 5, 2, std::string(version), ' ');
    put_text(fields, title_at, 35, record.title, ' ');
    put_text(fields, author_at, 20, record.author, ' ');
    put_text(fields, group_at, 20, record.group, ' ');
    put_text(fields, date_at, 8, record.date, ' ');
    put_word(fields, file_size_at, record.file_size, 4);
    fields[data_type_at] = record.data_type;
    fields[file_type_at] = record.file_type;
    put_word(fields, info1_at, record.info1, 2);
    put_word(fields, info2_at, record.info2, 2);
    // Zero whatever the record says, since no comment block is written.
    fields[comments_at] = 0;
    fields[flags_at] = record.flags;
    // The font name is padded with zero bytes, unlike the other texts, which are padded with
    // blanks.
    put_text(fields, font_at, 22, record.font, '\0');
    std::copy(fields.begin(), fields.end(), bytes.begin() + 1);
    return bytes;
}

}  // namespace art::sauce
