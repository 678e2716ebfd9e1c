// The copy of the catalog out of the executable's tail, one byte at a time under a progress bar.
// Nothing here checks for file errors: a failure stays pending, silences the caption and the bar,
// and is reported at the main menu's first check.
#include "catalog/catalog.hpp"
#include "files/files.hpp"
#include "console/console.hpp"
#include "console/progress.hpp"
#include "content/positions.hpp"

namespace catalog {
namespace {

constexpr std::string_view caption = ".,(extract1ng dat fil3- ";
constexpr std::uint8_t caption_colour = 1;
constexpr std::int8_t caption_column = positions::intro::progress_first_column;
constexpr std::uint8_t bar_column = 41;
constexpr std::uint8_t bar_row = positions::intro::progress_row;
constexpr std::int16_t bar_width = 16;
// The cover picture keeps clear only the cells the caption, the bar and " 100%),." reach.
static_assert(caption_column + static_cast<int>(caption.size()) == bar_column);
static_assert(bar_column + bar_width + static_cast<int>(std::string_view(" 100%),.").size()) - 1 ==
              positions::intro::progress_last_column);

files::RecordFile executable;
files::RecordFile catalog_copy;

}  // namespace

void extract_catalog(std::string_view file_name, std::int32_t tail_length) {
    // When the executable cannot be opened no read fills this, and the copy gets zeros.
    std::uint8_t byte = 0;
    files::bind(executable, executable_name);
    files::open_existing(executable);
    files::bind(catalog_copy, file_name);
    files::create(catalog_copy);
    files::seek(executable, files::size(executable) - tail_length);

    console::move_cursor(caption_column, static_cast<std::int8_t>(bar_row));
    console::set_text_colour(caption_colour);
    console::write_text(caption);

    for (std::int32_t done = 1; done <= tail_length; ++done) {
        console::draw_progress(done, tail_length, bar_width, bar_column, bar_row);
        files::read_byte(executable, byte);
        files::write_byte(catalog_copy, byte);
    }

    files::close(executable);
    files::close(catalog_copy);
}

}  // namespace catalog
