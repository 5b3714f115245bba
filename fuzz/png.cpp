// Any bytes as a PNG: decoding never crashes, never takes more than the size limit allows, and
// a picture that loads has exactly the pixels its size says.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::setUpFiles();
    tern::Image image;
    if (image.initWithImageData(data, size)) {
        const int w = image.getWidth(), h = image.getHeight();
        if (w < 1 || h < 1 || w > tern::Image::MAX_SIDE || h > tern::Image::MAX_SIDE) std::abort();
        if (image.getData().size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4) std::abort();
        if (!tern::Image::fitsSizeLimits(data, size)) std::abort();
    }
    return 0;
}
