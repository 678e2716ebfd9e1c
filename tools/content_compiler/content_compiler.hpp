#pragma once
// The content compiler: reads the magazine's sources (pictures, article units, catalog text),
// checks every rule the reader relies on, and turns them into constant data plus the
// executable's tail. contentc runs it at build time; the art importer runs it in process on a
// changed source before writing it.
#include <string>
#include <vector>

#include "tools/content_compiler/content_text.hpp"
#include "tools/content_compiler/diagnostics.hpp"
#include "tools/content_compiler/sources.hpp"

namespace content_compiler {

struct Compiled {
    std::vector<Bytes> pictures;  // 25 rows each, in content::picture_table's order
    std::vector<Bytes> units;     // unit 1 first
    Bytes catalog;                // the catalog text in code page 437, lines ended CR LF
};

// Everything wrong is added to `diagnostics`; what is compiled is only to be written when it
// stays clean.
Bytes compile_picture(const Sources& sources, std::size_t picture, Diagnostics& diagnostics);
Bytes compile_unit(const Sources& sources, int unit, Diagnostics& diagnostics);
Bytes compile_catalog(const Sources& sources, Diagnostics& diagnostics);
Compiled compile(const Sources& sources, Diagnostics& diagnostics);

// Writes OUT_DIR/content_data.cpp, OUT_DIR/catalog_tail.hpp and OUT_DIR/tail.bin.
void write_generated(const Compiled& compiled, const std::string& out_dir);

}  // namespace content_compiler
