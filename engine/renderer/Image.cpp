#include "renderer/Image.h"

#include <cstring>

#include <png.h>

#include "core/Log.h"
#include "platform/FileUtils.h"

namespace tern {

namespace {
// Above what any GL ES device takes as a texture side.
constexpr png_uint_32 kMaxSide = 16384;
}  // namespace

Image* Image::create() { return createAutoreleased<Image>(); }

bool Image::initWithImageFile(const std::string& path) {
    std::string contents;
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty() || !FileUtils::getInstance()->getContents(full, &contents)) {
        log("image not found: %s", path.c_str());
        return false;
    }
    if (!initWithImageData(reinterpret_cast<const unsigned char*>(contents.data()), contents.size())) {
        log("image cannot be decoded: %s", path.c_str());
        return false;
    }
    return true;
}

bool Image::initWithImageData(const unsigned char* data, size_t length) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!data || length == 0 || !png_image_begin_read_from_memory(&image, data, length)) return false;
    // The header alone can claim a picture far larger than any texture; refuse it before allocating.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        return false;
    }
    hasAlpha_ = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width_ = static_cast<int>(image.width);
    height_ = static_cast<int>(image.height);
    data_ = std::move(pixels);
    return width_ > 0 && height_ > 0;
}

bool Image::initWithRawData(const unsigned char* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) return false;
    width_ = width;
    height_ = height;
    data_.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    hasAlpha_ = true;
    return true;
}

bool Image::saveToPNG(const std::string& path) const {
    if (data_.empty()) return false;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, data_.data(), 0, nullptr)) {
        log("cannot write image: %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace tern
