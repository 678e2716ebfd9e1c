#pragma once
// The one shape of a runtime error on standard output: "Runtime error NNN at SSSS:OOOO." CR LF,
// the number in three digits, the location in upper-case hexadecimal digits. Shared by the tests
// and the fuzz entries.
#include <array>
#include <cstdio>
#include <string_view>

inline bool is_runtime_error_message(std::string_view output, int number) {
    std::array<char, 24> start{};
    std::snprintf(start.data(), start.size(), "Runtime error %03d", number);
    constexpr std::string_view upper_hex = "0123456789ABCDEF";
    const auto hex4 = [&](std::size_t at) {
        return output.substr(at, 4).size() == 4 &&
               output.substr(at, 4).find_first_not_of(upper_hex) == std::string_view::npos;
    };
    return output.size() == 33 && output.starts_with(start.data()) && output.substr(17, 4) == " at " && hex4(21) &&
           output[25] == ':' && hex4(26) && output.substr(30) == ".\r\n";
}
