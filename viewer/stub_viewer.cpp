// Provisional: replaced by the article viewer.
#include "console/console.hpp"
#include "viewer/viewer.hpp"
namespace viewer {
void view_article(std::uint8_t, ShortString<255>, ShortString<255>, ShortString<255>, std::uint16_t) {
    std::uint8_t key = 0;
    do {
        key = console::read_key();
    } while (key != 13 && key != 27);
}
void reset_state() {}
}  // namespace viewer
