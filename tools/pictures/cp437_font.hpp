#pragma once
// The font loader under the picture renderer's names, for the art importer until it reads
// tools/vga/font.hpp itself.
#include "tools/pictures/grid_picture.hpp"

namespace pictures {

using vga::load_cp437_font;

}  // namespace pictures
