// Decoded RGBA8 pixels; PNG in and out (libpng).
#pragma once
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
    bool initWithImageData(const unsigned char* data, size_t length);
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
