#pragma once
// Puts imported rows into the magazine's source files in place of the rows they replace: a
// picture file keeps its lines before its first row (the @picture line and the notes on its
// marks); a unit file's entry keeps its @entry line, and what follows its last row (the next
// entry's notes) stays where it is.
#include <optional>
#include <string>

namespace art {

// `comment` is one line (without "# " and line end) put before the rows; a picture's earlier
// comment that starts "imported from " gives way to it; `rows` the new "|"
// lines, each with its line end. None when the text has no rows to replace.
std::optional<std::string> replace_picture_rows(const std::string& picture_text, const std::string& comment,
                                                const std::string& rows);

// None when the unit has no "@entry KEY N" line.
std::optional<std::string> replace_entry_rows(const std::string& unit_text, const std::string& key, int entry,
                                              const std::string& comment, const std::string& rows);

}  // namespace art
