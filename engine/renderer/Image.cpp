#include "renderer/Image.h"

#include <cstdint>
#include <cstring>

#include <png.h>

#include "core/Log.h"
#include "core/LogOnce.h"
#include "platform/FileUtils.h"

namespace tern {

namespace {

// Deflate cannot shrink data by more than about 1032 to 1; a little slack on top.
constexpr uint64_t kMostDeflateRatio = 1032;
constexpr uint64_t kDeflateSlack = 1024;

uint32_t readBigEndian(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// What a PNG's header claims, read before any decoding; false when there is no such header.
struct PngHeader {
    uint32_t width = 0, height = 0;
    unsigned bitsPerPixel = 0;
};

bool readPngHeader(const unsigned char* data, size_t length, PngHeader* header) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature, then the IHDR chunk: length, type, width, height, bit depth, colour type.
    if (length < 8 + 8 + 13 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    header->width = readBigEndian(data + 16);
    header->height = readBigEndian(data + 20);
    const unsigned depth = data[24];
    // Channels by colour type: grey, -, RGB, palette, grey and alpha, -, RGBA.
    static const unsigned kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    const unsigned type = data[25];
    const unsigned channels = type < 7 ? kChannels[type] : 0;
    if (channels == 0) return false;
    if (depth == 0 || depth > 16) return false;
    header->bitsPerPixel = depth * channels;
    return true;
}

}  // namespace

bool Image::fitsSizeLimits(const unsigned char* data, size_t length) {
    PngHeader header;
    if (!data || !readPngHeader(data, length, &header)) return false;
    if (header.width == 0 || header.height == 0 || header.width > MAX_SIDE || header.height > MAX_SIDE) return false;
    // Every row is a filter byte and its pixels; the file must be able to hold them compressed.
    const uint64_t rowBytes = 1 + (uint64_t(header.width) * header.bitsPerPixel + 7) / 8;
    const uint64_t rawBytes = rowBytes * header.height;
    return rawBytes <= uint64_t(length) * kMostDeflateRatio + kDeflateSlack;
}

Image* Image::create() { return createAutoreleased<Image>(); }

bool Image::initWithImageFile(const std::string& path) {
    std::string contents;
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty() || !FileUtils::getInstance()->getContents(full, &contents)) {
        logOnce("image not found: %s", path.c_str());
        return false;
    }
    if (!initWithImageData(reinterpret_cast<const unsigned char*>(contents.data()), contents.size())) {
        logOnce("image cannot be decoded: %s", path.c_str());
        return false;
    }
    return true;
}

bool Image::initWithImageData(const unsigned char* data, size_t length) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    // The header alone can claim a picture far larger than any texture or than the file can
    // hold; refuse it before anything is allocated.
    if (!fitsSizeLimits(data, length)) return false;
    if (!png_image_begin_read_from_memory(&image, data, length)) return false;
    if (image.width != readBigEndian(data + 16) || image.height != readBigEndian(data + 20)) {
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
