#pragma once
// What the content compiler found wrong with the sources: one "FILE:LINE: message" a fault, in
// the order found. A value handed to each step and back, so that a tool can check sources in
// process and say the faults its own way.
#include <string>
#include <vector>

namespace content_compiler {

struct Diagnostics {
    std::vector<std::string> faults;
};

inline void fault(Diagnostics& diagnostics, const std::string& where, const std::string& message) {
    diagnostics.faults.push_back(where + ": " + message);
}

inline bool clean(const Diagnostics& diagnostics) { return diagnostics.faults.empty(); }

}  // namespace content_compiler
