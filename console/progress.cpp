#include "console/progress.hpp"

#include "console/console.hpp"
#include "run_end/error_numbers.hpp"

namespace console {
namespace {

constexpr std::int16_t widest_bar = 74;
constexpr std::uint8_t bar_colour = 5;
constexpr std::uint8_t text_colour = 1;
constexpr std::uint8_t filled_cell = ':';
constexpr std::uint8_t empty_cell = 250;  // the middle dot

}  // namespace

void draw_progress(std::int32_t done, std::int32_t total, std::int16_t width, std::uint8_t column, std::uint8_t row) {
    if (width > widest_bar) width = widest_bar;
    if (total == 0) stop_with_error(run_end::errors::division_by_zero);
    // done x 100 wraps in 32 bits, and only the quotient's low 16 bits are the percentage.
    const auto scaled = static_cast<std::int32_t>(static_cast<std::uint32_t>(done) * 100U);
    const std::int32_t quotient =
        total == -1 ? static_cast<std::int32_t>(0U - static_cast<std::uint32_t>(scaled)) : scaled / total;
    const auto percent = static_cast<std::int16_t>(static_cast<std::uint16_t>(quotient));
    const int filled = width * percent / 100;

    move_cursor(static_cast<std::int8_t>(column), static_cast<std::int8_t>(row));
    // The colour is set again before every cell: each cell is its own console write.
    for (int i = 0; i < filled; ++i) {
        set_text_colour(bar_colour);
        write_char(filled_cell);
    }
    for (int i = 0; i < width - filled; ++i) {
        set_text_colour(bar_colour);
        write_char(empty_cell);
    }
    set_text_colour(text_colour);
    write_char(' ');
    write_number(percent, 0);
    write_text("%),.");
    // Every redraw reaches the screen at once, so the bar moves byte by byte.
    present();
}

}  // namespace console
