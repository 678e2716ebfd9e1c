#pragma once
// Pictures as PNG files, through libpng.
#include <string>

#include "tools/pictures/grid_picture.hpp"

namespace pictures {

// Writes an 8-bit RGB PNG; returns an empty text on success, otherwise what went wrong.
std::string write_png(const std::string& path, const Picture& picture);

}  // namespace pictures
