// Decoded RGBA8 pixels; PNG in and out (libpng).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "core/Ref.h"

namespace tern {

class Image : public Ref {
public:
    static Image* create();
    bool init() { return true; }
    /// False (and one log line) when the file is missing or not a PNG.
    bool initWithImageFile(const std::string& path);
    /// False for anything but a PNG no larger than MAX_SIDE a side whose size the data can hold.
    bool initWithImageData(const unsigned char* data, size_t length);
    /// Whether the PNG header in data claims a size within MAX_SIDE a side that the compressed
    /// data could hold; looks at the header only.
    static bool fitsSizeLimits(const unsigned char* data, size_t length);
    /// Largest width or height accepted: more than any sheet the game ships, and within what
    /// every GL ES device takes as a texture side.
    static constexpr int MAX_SIDE = 4096;
    bool initWithRawData(const unsigned char* rgba, int width, int height);
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    /// Rows from the top, 4 bytes a pixel, straight (not premultiplied) alpha.
    const std::vector<unsigned char>& getData() const { return data_; }
    bool hasAlpha() const { return hasAlpha_; }
    bool saveToPNG(const std::string& path) const;

private:
    std::vector<unsigned char> data_;
    int width_ = 0, height_ = 0;
    bool hasAlpha_ = true;
};

}  // namespace tern
