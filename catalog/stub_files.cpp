// Provisional: replaced by the file layer.
#include "catalog/files.hpp"
namespace files {
// Only bind keeps anything: it stores the name.
void bind(RecordFile& file, std::string_view name) { file.name = name; }
void bind(TextFile& file, std::string_view name) { file.name = name; }
void open_existing(RecordFile&) {}
void create(RecordFile&) {}
std::int32_t size(RecordFile&) { return 0; }
void seek(RecordFile&, std::int32_t) {}
// Sets the byte to zero, so any copy made through these functions is all zeros.
void read_byte(RecordFile&, std::uint8_t& byte) { byte = 0; }
void write_byte(RecordFile&, std::uint8_t) {}
void close(RecordFile&) {}
void open_for_reading(TextFile&) {}
// Keeps no characters, so every line read comes back empty.
std::uint8_t read_line_into(TextFile&, char*, std::size_t) { return 0; }
// Always true, so the readers' loops stop at their first end-of-file check.
bool at_end(TextFile&) { return true; }
std::int32_t read_integer_line(TextFile&) { return 0; }
void close(TextFile&) {}
void erase(const TextFile&) {}
}  // namespace files
