// contentc: the content compiler at build time. Any fault in the magazine's sources is reported
// as FILE:LINE: message, and the build stops.
//
// usage: contentc CONTENT_DIR OUT_DIR
//   writes OUT_DIR/content_data.cpp, OUT_DIR/catalog_tail.hpp and OUT_DIR/tail.bin
#include <cstdio>
#include <string>

#include "tools/content_compiler/content_compiler.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: contentc CONTENT_DIR OUT_DIR\n");
        return 2;
    }
    content_compiler::Diagnostics diagnostics;
    const content_compiler::Compiled compiled = content_compiler::compile({argv[1]}, diagnostics);
    if (!content_compiler::clean(diagnostics)) {
        for (const std::string& fault : diagnostics.faults) std::fprintf(stderr, "%s\n", fault.c_str());
        std::fprintf(stderr, "contentc: %zu fault(s) in the magazine's sources\n", diagnostics.faults.size());
        return 1;
    }
    content_compiler::write_generated(compiled, argv[2]);
    return 0;
}
