// Renders chosen moments of the reader to PNG: the whole program runs against the scripted host
// in virtual time, once per picture, in a scratch directory holding a stand-in Zud-04.Exe whose
// tail is the built catalog.
//
//   render_pictures TAIL_BIN FONT_FILE OUTPUT_DIR
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <sstream>
#include <string>

#include "tools/pictures/grid_picture.hpp"
#include "tools/pictures/png_file.hpp"
#include "tools/pictures/shot_runner.hpp"
#include "tools/pictures/shots.hpp"
#include "tools/scratch/scratch.hpp"

namespace {

namespace fs = std::filesystem;

// Big enough for the program to find its tail after some image bytes, as in the real file.
constexpr std::size_t stand_in_image_bytes = 4096;

pictures::Font font;
pictures::Picture picture;
std::optional<scratch::Directory> scratch_directory;  // removed however the run ends

void remove_scratch() {
    if (!scratch_directory) return;
    std::error_code ignored;
    fs::current_path(scratch_directory->path().parent_path(), ignored);
    scratch_directory.reset();
}

[[noreturn]] void fail(const std::string& problem) {
    std::cerr << "render_pictures: " << problem << "\n";
    remove_scratch();
    std::exit(1);
}

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) fail("usage: render_pictures TAIL_BIN FONT_FILE OUTPUT_DIR");
    const std::string tail = file_bytes(argv[1]);
    if (std::string problem = vga::load_cp437_font(argv[2], font); !problem.empty()) fail(problem);
    const fs::path output = fs::absolute(argv[3]);
    fs::create_directories(output);

    try {
        scratch_directory.emplace("zud-pictures");
    } catch (const std::runtime_error& error) {
        fail(error.what());
    }
    fs::current_path(scratch_directory->path());
    if (!scratch::write_stand_in_executable("Zud-04.Exe", tail, stand_in_image_bytes)) {
        fail("cannot write the stand-in Zud-04.Exe");
    }

    for (const pictures::Shot& shot : pictures::all_shots()) {
        scripted::Frame frame;
        try {
            frame = pictures::run_shot(shot);
        } catch (const std::runtime_error& error) {
            fail(error.what());
        }
        pictures::draw_grid(frame.grid, frame.cursor, font, picture);
        const fs::path file = output / (std::string(shot.name) + ".png");
        if (std::string problem = pictures::write_png(file.string(), picture); !problem.empty()) fail(problem);
        std::cout << "wrote " << file.string() << "\n";
    }

    remove_scratch();
}
