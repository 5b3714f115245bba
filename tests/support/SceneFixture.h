// What most engine tests start from: an empty scene already running, so that nodes added to it
// are live, their actions and schedules tick and their listeners hear input; and pictures the
// test writes into its data directory.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tern.h"

namespace test_support {

class RunningScene : public ::testing::Test {
protected:
    void SetUp() override {
        scene = tern::Scene::create();
        tern::Director::getInstance()->runWithScene(scene);
        tern::TestDriver::runFrames(1);
        ASSERT_EQ(tern::Director::getInstance()->getRunningScene(), scene);
    }
    void TearDown() override { tern::TestDriver::reset(); }

    /// A fresh node attached to the running scene.
    tern::Node* addNode(int z = 0) {
        tern::Node* node = tern::Node::create();
        scene->addChild(node, z);
        return node;
    }

    tern::Scene* scene = nullptr;
};

/// Every frame drawn whole while it lives: for tests that count a frame's draw calls, which a
/// frame drawing only what changed splits or leaves out.
class FullFrames {
public:
    FullFrames() { tern::Director::getInstance()->getRenderer()->setFullFrames(true); }
    ~FullFrames() { tern::Director::getInstance()->getRenderer()->setFullFrames(false); }
    FullFrames(const FullFrames&) = delete;
    FullFrames& operator=(const FullFrames&) = delete;
};

/// The path of a file in the test's data directory.
inline std::string dataPath(const std::string& name) {
    return tern::FileUtils::getInstance()->getWritablePath() + "/" + name;
}

/// Pictures written by the running test. The texture cache goes by file name, and a later test
/// may write other pixels under the same name: the test program empties the cache after a test
/// that wrote any (TestMain.cpp).
inline std::vector<std::string>& writtenPictures() {
    static std::vector<std::string> paths;
    return paths;
}

/// A picture made pixel by pixel (top row first) and saved as a PNG in the data directory.
inline std::string writePng(const std::string& name, int width, int height,
                            const std::function<tern::Color4B(int x, int y)>& pixel) {
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const tern::Color4B c = pixel(x, y);
            unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    std::string path = dataPath(name);
    tern::Image image;
    EXPECT_TRUE(image.initWithRawData(rgba.data(), width, height) && image.saveToPNG(path)) << path;
    writtenPictures().push_back(path);
    return path;
}

/// A picture of one colour, saved as a PNG in the data directory; returns its path.
inline std::string writeSolidPng(const std::string& name, int width, int height, tern::Color4B color) {
    return writePng(name, width, height, [color](int, int) { return color; });
}

}  // namespace test_support
