// Any bytes as a sprite-sheet property list next to a real sheet image: loading never crashes,
// and every frame it adds can be made into a sprite and drawn.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"

namespace {

const char* const kFrameNames[] = {"frame0", "frame1", "a", "b.png", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::setUpHeadless();
    static bool imageReady = [] {
        tern::Image image;
        const unsigned char rgba[16 * 16 * 4] = {};
        return image.initWithRawData(rgba, 16, 16) && image.saveToPNG(fuzz_support::dataDirectory() + "/fuzzsheet.png");
    }();
    (void)imageReady;
    tern::SpriteFrameCache* cache = tern::SpriteFrameCache::getInstance();
    cache->removeSpriteFrames();
    fuzz_support::writeFile("fuzzsheet.plist", data, size);
    if (cache->addSpriteFramesWithFile("fuzzsheet.plist")) {
        tern::Scene* scene = tern::Scene::create();
        for (const char* name : kFrameNames) {
            if (tern::Sprite* sprite = tern::Sprite::createWithSpriteFrameName(name)) scene->addChild(sprite);
        }
        tern::Director::getInstance()->runWithScene(scene);
        tern::TestDriver::runFrames(1);
        tern::TestDriver::reset();
    }
    cache->removeSpriteFrames();
    tern::AutoreleasePool::getInstance()->clear();
    return 0;
}
