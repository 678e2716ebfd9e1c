/*
 * Compiles every picture in picture-table order, then units 1 to unit_count, then the catalog.
 * Faults collect in the one Diagnostics instead of stopping the run, so every source is checked in
 * a single pass.
 */
#include "content/article_table.hpp"
#include "content/picture_table.hpp"
#include "tools/content_compiler/content_compiler.hpp"

namespace content_compiler {

Compiled compile(const Sources& sources, Diagnostics& diagnostics) {
    Compiled compiled;
    for (std::size_t i = 0; i < content::picture_table.size(); ++i) {
        compiled.pictures.push_back(compile_picture(sources, i, diagnostics));
    }
    for (int unit = 1; unit <= content::unit_count; ++unit)
        compiled.units.push_back(compile_unit(sources, unit, diagnostics));
    compiled.catalog = compile_catalog(sources, diagnostics);
    return compiled;
}

}  // namespace content_compiler
