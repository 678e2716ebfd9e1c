// Micro benchmarks of the reader's hot inner pieces: the frame encoder's cell diff and its frames
// (a progress-bar step, a one-line scroll, a page, a whole picture), write_real, and a catalog read.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "base/real.hpp"
#include "base/real_format.hpp"
#include "catalog/catalog.hpp"
#include "catalog_tail.hpp"
#include "console/console.hpp"
#include "hosts/scripted/scripted_host.hpp"
#include "hosts/terminal/frame_encoder.hpp"
#include "content/content.hpp"
#include "tools/scratch/scratch.hpp"
#include "tools/scripted_run/scripted_run.hpp"

namespace {

using screen::ScreenImage;

// The viewer on "arti" entry 1 with `top` as its first line: the frame and 16 stored lines.
ScreenImage viewer_page(int top) {
    ScreenImage grid = content::viewer_screen();
    const content::ArticleRef at = *content::find_article("arti", 1);
    const content::ArticleUnit unit = content::unit(at.unit);
    const std::size_t from = static_cast<std::size_t>(at.first_line + top) * content::line_bytes;
    std::copy_n(unit.bytes + from, 16 * content::line_bytes, grid.begin() + screen::cell_offset(1, 9));
    // The frame's marks, which the viewer writes back over the window's first line.
    grid[screen::cell_offset(4, 9)] = ':';
    grid[screen::cell_offset(4, 9) + 1] = 0x01;
    for (int i = 0; i < 6; ++i) {
        grid[screen::cell_offset(73 + i, 9)] = static_cast<std::uint8_t>("|____|"[i]);
        grid[screen::cell_offset(73 + i, 9) + 1] = 0x07;
    }
    return grid;
}

struct Encoder {
    frame_encoder::Terminal terminal{};
    frame_encoder::Shown shown{};
    std::unique_ptr<frame_encoder::Output> out = std::make_unique<frame_encoder::Output>();
    screen::Cursor cursor{78, 1, screen::CursorShape::hidden};

    std::size_t encode(const ScreenImage& grid) {
        out->size = 0;
        frame_encoder::encode(terminal, window_size::Window{}, shown, grid, cursor, *out);
        return out->size;
    }
};

// Frames that take turns: each encode turns the terminal from the previous one into this one.
void alternate(benchmark::State& state, const ScreenImage& a, const ScreenImage& b) {
    Encoder e;
    e.encode(a);
    std::size_t bytes = 0;
    bool to_b = true;
    for (auto _ : state) {
        bytes += e.encode(to_b ? b : a);
        to_b = !to_b;
    }
    state.counters["bytes/frame"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void BM_CellDiffUnchanged(benchmark::State& state) {
    const ScreenImage page = viewer_page(0);
    alternate(state, page, page);
}
BENCHMARK(BM_CellDiffUnchanged);

void BM_EncodeProgressStep(benchmark::State& state) {
    ScreenImage a = content::intro_screen();
    ScreenImage b = a;
    b[screen::cell_offset(41, 23)] = ':';
    b[screen::cell_offset(59, 23)] = '8';
    alternate(state, a, b);
}
BENCHMARK(BM_EncodeProgressStep);

void BM_EncodeViewerOneLine(benchmark::State& state) { alternate(state, viewer_page(0), viewer_page(1)); }
BENCHMARK(BM_EncodeViewerOneLine);

void BM_EncodeViewerPage(benchmark::State& state) { alternate(state, viewer_page(0), viewer_page(16)); }
BENCHMARK(BM_EncodeViewerPage);

void BM_EncodeWholePicture(benchmark::State& state) {
    Encoder e;
    std::size_t bytes = 0;
    for (auto _ : state) {
        frame_encoder::forget(e.shown);
        bytes += e.encode(content::intro_screen());
    }
    state.counters["bytes/frame"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EncodeWholePicture);

// The percentage as the viewer writes it: (top + 16) / total x 100, three places, no decimals.
void BM_RealFormat(benchmark::State& state) {
    const real::Real percentage =
        real::multiply(real::divide(real::from_int(53), real::from_int(141)), real::from_int(100));
    for (auto _ : state) benchmark::DoNotOptimize(real::format(percentage, 3, 0));
}
BENCHMARK(BM_RealFormat);

// Through the console as the viewer calls it, on the scripted host.
void BM_WriteReal(benchmark::State& state) {
    scripted::reset();
    scripted_run::reset_all_state();
    const real::Real percentage =
        real::multiply(real::divide(real::from_int(53), real::from_int(141)), real::from_int(100));
    for (auto _ : state) {
        console::move_cursor(54, 6);
        console::write_real(percentage, 3, 0);
    }
    benchmark::DoNotOptimize(console::grid());
}
BENCHMARK(BM_WriteReal);

// The catalog file as the extraction leaves it, in a directory of its own.
struct CatalogDirectory {
    CatalogDirectory() {
        std::ifstream in(std::string(ZUD_GENERATED_DIR) + "/tail.bin", std::ios::binary);
        const std::string tail((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(directory.path() / "Zud4.Dat", std::ios::binary)
            << tail.substr(tail.size() - catalog::tail_length);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(directory.path());
    }
    ~CatalogDirectory() { std::filesystem::current_path(previous); }
    scratch::Directory directory{"zud-micro"};
    std::filesystem::path previous;
};

void BM_CatalogSectionList(benchmark::State& state) {
    const CatalogDirectory directory;
    scripted_run::reset_all_state();
    files::TextFile file;
    files::bind(file, catalog::catalog_file_name);
    catalog::TitleSlots titles;
    catalog::DescriptionSlots descriptions;
    for (auto _ : state) catalog::load_section_list(file, "arti", 10, titles, descriptions);
    if (titles[1].empty()) state.SkipWithError("no titles read");
}
BENCHMARK(BM_CatalogSectionList);

void BM_CatalogEntryDetails(benchmark::State& state) {
    const CatalogDirectory directory;
    scripted_run::reset_all_state();
    files::TextFile file;
    files::bind(file, catalog::catalog_file_name);
    catalog::EntryDetails details;
    // The last entry: the reader passes over all before it.
    for (auto _ : state) details = catalog::load_entry_details(file, "arti", 10);
    if (details.line_count == 0) state.SkipWithError("no line count read");
}
BENCHMARK(BM_CatalogEntryDetails);

}  // namespace

BENCHMARK_MAIN();
