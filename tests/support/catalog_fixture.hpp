#pragma once
// A test of the catalog's files: a fresh temporary directory with a stand-in Zud-04.Exe
// (ProgramFixture), the whole program's state as freshly loaded, and small helpers for writing
// catalog files byte for byte.
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>

#include "tests/support/program_fixture.hpp"
#include "tools/scripted_run/scripted_run.hpp"

class CatalogFixture : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        scripted_run::reset_all_state();
    }

    static void write_file(const std::string& name, std::string_view bytes) {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // The lines, each ended by CR LF.
    static std::string crlf_lines(std::initializer_list<std::string_view> lines) {
        std::string text;
        for (const std::string_view line : lines) {
            text.append(line);
            text.append("\r\n");
        }
        return text;
    }
};

// The two bytes of an entry marker line.
inline constexpr std::string_view marker = "\x15\x1C";
