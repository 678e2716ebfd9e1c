#pragma once
// What each fuzz target does with one input. Shared by the fuzz targets (clang, libFuzzer) and the
// corpus replay among the unit tests (g++), so that a kept input is checked the same way in both.
//
// Each entry works in the current directory: it writes the input there as the file the code under
// test reads (Zud4.Dat or Zud-04.Exe), runs that code from a freshly loaded state against the
// scripted host, catches the end of the run (ProgramExit) and checks the outcome against a plain
// model of the rules written from the catalog format, not from the code. It returns what went
// wrong, or an empty text when nothing did.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fuzz_entry {

using Input = std::span<const std::uint8_t>;

// The text-file reader. Byte 0 gives the number of operation bytes that follow it (mod 32); each
// of those picks a line read (with one of the capacities 1, 7, 30, 60, 78, 255), an end-of-file
// test, an integer read or a reopening; the rest is the file. Afterwards the file is read line
// by line to its end.
std::string text_file(Input input);

// The readers. Byte 0 picks the shell's section (its key and entry count), byte 1 the entry
// chosen in its list (1 to the entry count); the rest is the catalog file.
std::string section_list(Input input);
std::string entry_details(Input input);

// The extraction over an arbitrary executable file. An input that starts with "HUGE" stands for
// an executable of more than 2 GiB: a sparse file that ends with the input's remaining bytes.
std::string extraction(Input input);

struct Target {
    std::string_view name;  // also the corpus folder's name
    std::string (*run)(Input);
};

// The one list of targets: the fuzz build makes a fuzz_<name> for each line below (it reads them
// from this file), and the corpus replay runs them all.
inline constexpr Target targets[] = {
    {"text_file", text_file},
    {"section_list", section_list},
    {"entry_details", entry_details},
    {"extraction", extraction},
};

}  // namespace fuzz_entry
