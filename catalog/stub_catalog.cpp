// Provisional: replaced by the extraction and the readers.
#include "catalog/catalog.hpp"
#include "shell/navigation.hpp"
namespace catalog {
void extract_catalog(std::string_view, std::int32_t) {}
void load_section_list() {}
void load_entry_details() { navigation::state.entry_line_count = 16; }
}  // namespace catalog
