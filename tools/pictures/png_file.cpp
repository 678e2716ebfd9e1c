#include "tools/pictures/png_file.hpp"

#include <png.h>

namespace pictures {

std::string write_png(const std::string& path, const Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture_width;
    image.height = picture_height;
    image.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&image, path.c_str(), 0, picture.data(), picture_width * 3, nullptr) == 0) {
        std::string problem = "cannot write " + path + ": " + image.message;
        png_image_free(&image);
        return problem;
    }
    return {};
}

}  // namespace pictures
