#include "tools/pictures/png_file.hpp"

#include <png.h>

#include <string_view>
#include <vector>

#include "tools/whole_file/whole_file.hpp"

namespace pictures {

// Encoded in memory first and then written whole: a picture in docs/ that cannot be written (a
// full disk) stays as it was rather than cut short.
std::string write_png(const std::string& path, const Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture_width;
    image.height = picture_height;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    std::vector<char> encoded;
    for (int pass = 0; pass < 2; ++pass) {  // the first pass only measures
        if (png_image_write_to_memory(&image, pass == 0 ? nullptr : encoded.data(), &size, 0, picture.data(),
                                      picture_width * 3, nullptr) == 0) {
            std::string problem = "cannot write " + path + ": " + image.message;
            png_image_free(&image);
            return problem;
        }
        encoded.resize(size);
    }
    return whole_file::replace(path, std::string_view(encoded.data(), encoded.size()));
}

}  // namespace pictures
