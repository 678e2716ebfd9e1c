/*
 * Reads one source from the content directory. The single file named by Sources::replaced comes
 * from replaced_text instead, without touching disk. Either way, faults use the directory-joined
 * name.
 */
#include "tools/content_compiler/sources.hpp"

#include <fstream>
#include <sstream>

namespace content_compiler {

std::string source_name(const Sources& sources, const std::string& relative) { return sources.dir + "/" + relative; }

std::string read_source(const Sources& sources, const std::string& relative, Diagnostics& diagnostics) {
    if (!sources.replaced.empty() && sources.replaced == std::filesystem::path(relative)) return sources.replaced_text;
    const std::string path = source_name(sources, relative);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // The fault is recorded and empty text returned, so callers carry on and report what
        // follows.
        fault(diagnostics, path, "cannot be read");
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace content_compiler
