// Shared set-up for the renderer tests: a running scene, pictures written by the test into its
// data directory, and a view of the framebuffer in design units (one unit is one pixel here).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tern.h"

namespace render_test {

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        scene = tern::Scene::create();
        tern::Director::getInstance()->runWithScene(scene);
        tern::TestDriver::runFrames(1);
        ASSERT_EQ(tern::Director::getInstance()->getRunningScene(), scene);
    }
    void TearDown() override {
        tern::Texture2D::setDefaultAlphaPixelFormat(tern::Texture2D::PixelFormat::RGBA8888);
        tern::TestDriver::reset();
    }

    tern::Renderer* renderer() const { return tern::Director::getInstance()->getRenderer(); }

    tern::Scene* scene = nullptr;
};

/// A picture made pixel by pixel (top row first) and saved as a PNG in the data directory.
inline std::string writePng(const std::string& name, int width, int height,
                            const std::function<tern::Color4B(int x, int y)>& pixel) {
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            tern::Color4B c = pixel(x, y);
            unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    std::string path = tern::FileUtils::getInstance()->getWritablePath() + "/" + name;
    tern::Image image;
    EXPECT_TRUE(image.initWithRawData(rgba.data(), width, height) && image.saveToPNG(path)) << path;
    return path;
}

inline std::string writeSolidPng(const std::string& name, int width, int height, tern::Color4B color) {
    return writePng(name, width, height, [color](int, int) { return color; });
}

inline void writeFile(const std::string& path, const std::string& contents) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
}

inline std::string dataPath(const std::string& name) {
    return tern::FileUtils::getInstance()->getWritablePath() + "/" + name;
}

/// Colour channels compared with a little slack for rounding in the blend.
inline ::testing::AssertionResult colorNear(const tern::Color4B& got, int r, int g, int b, int slack = 3) {
    if (std::abs(got.r - r) <= slack && std::abs(got.g - g) <= slack && std::abs(got.b - b) <= slack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                         << ") is not near (" << r << ", " << g << ", " << b << ")";
}

}  // namespace render_test
