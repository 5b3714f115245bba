// Shared set-up for the renderer tests: a running scene, pictures written by the test into its
// data directory, and a view of the framebuffer in design units (one unit is one pixel here).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "tern.h"

namespace render_test {

class RenderFixture : public test_support::RunningScene {
protected:
    void TearDown() override {
        tern::Texture2D::setDefaultAlphaPixelFormat(tern::Texture2D::PixelFormat::RGBA8888);
        test_support::RunningScene::TearDown();
    }

    tern::Renderer* renderer() const { return tern::Director::getInstance()->getRenderer(); }
};

using test_support::dataPath;
using test_support::writePng;
using test_support::writeSolidPng;

// The PNG chunk checksum (CRC-32, as zlib computes it), for hand-made PNG headers.
inline uint32_t crc32(const unsigned char* data, size_t length) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < length; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

inline void writeFile(const std::string& path, const std::string& contents) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
}

/// Colour channels compared with a little slack for rounding in the blend.
inline ::testing::AssertionResult colorNear(const tern::Color4B& got, int r, int g, int b, int slack = 3) {
    if (std::abs(got.r - r) <= slack && std::abs(got.g - g) <= slack && std::abs(got.b - b) <= slack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                         << ") is not near (" << r << ", " << g << ", " << b << ")";
}

}  // namespace render_test
