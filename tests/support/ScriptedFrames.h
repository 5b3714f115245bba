// What the picture tests and the screenshot tool share to play a level by script and read what it
// shows: a finger's swipe, balls held still, a cut laid by hand, level 1's winning cut, and the
// framebuffer read, compared and written as a PNG. Kept free of GoogleTest, since the tool is
// built without it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <GLES2/gl2.h>
#include <chipmunk/chipmunk.h>

#include "PlayfieldTestAccess.h"
#include "app/GameManager.h"
#include "field/Direction.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "tern.h"

namespace test_support {

/// One frame as shown: RGBA8 rows from the top.
struct Picture {
    std::string name;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

/// The frame on screen now, named.
inline Picture readPicture(const std::string& name) {
    Picture p;
    p.name = name;
    p.pixels = tern::TestDriver::readFramebuffer(&p.width, &p.height);
    return p;
}

/// The frame as GL holds it, rows from the bottom: for frames that are only compared, where
/// turning every one upright would only cost.
inline std::vector<uint8_t> readUnflippedFrame(int* width, int* height) {
    *width = 0;
    *height = 0;
    tern::Director::getInstance()->getOpenGLView()->getDrawableSize(width, height);
    std::vector<uint8_t> pixels(static_cast<size_t>(*width) * static_cast<size_t>(*height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, *width, *height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

/// How many pixels of two frames of one size differ, and the index of the first that does.
inline size_t differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t* first) {
    size_t differing = 0;
    *first = 0;
    for (size_t px = 0; px < a.size() / 4 && px < b.size() / 4; ++px)
        if (std::memcmp(&a[px * 4], &b[px * 4], 4) != 0 && differing++ == 0) *first = px;
    return differing;
}

/// Writes the picture as a PNG; false when it could not.
inline bool savePicture(const Picture& p, const std::string& path) {
    tern::Image* image = tern::Image::create();
    return image && image->initWithRawData(p.pixels.data(), p.width, p.height) && image->saveToPNG(path);
}

/// Frames until the condition holds; false when it never did within the limit.
template <class Condition>
bool runUntil(Condition condition, int maxFrames) {
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (condition()) return true;
        tern::TestDriver::runFrames(1);
    }
    return condition();
}

/// The random streams as the scripted pictures were recorded with them.
inline void seedRandom() {
    srand48(21);
    srand(21);
}

/// The playfield of the running scene, when a level is running.
inline MainGameLayer* runningGameLayer() {
    auto* scene = dynamic_cast<MainScene*>(tern::Director::getInstance()->getRunningScene());
    return scene ? scene->getGameLayer() : nullptr;
}

/// A level pushed over an empty scene, as level selection opens one, from a clean engine and the
/// random streams the pictures were recorded with, its first frame run; its playfield.
inline MainGameLayer* openLevel(int level) {
    tern::TestDriver::reset();
    seedRandom();
    GameManager::getInstance()->selectCurrentLevel(level);
    tern::Director::getInstance()->runWithScene(tern::Scene::create());
    tern::TestDriver::runFrames(1);
    tern::Director::getInstance()->pushScene(MainScene::create());
    tern::TestDriver::runFrames(1);
    return runningGameLayer();
}

/// A finger put down in the middle of the screen and swept by delta over two frames.
inline void fingerSwipe(tern::Vec2 delta) {
    const tern::Vec2 from(320, 500);
    tern::TestDriver::touchBegan(from);
    tern::TestDriver::touchMoved(from + delta * 0.5f);
    tern::TestDriver::runFrames(1);
    tern::TestDriver::touchMoved(from + delta);
    tern::TestDriver::runFrames(1);
    tern::TestDriver::touchEnded(from + delta);
}

/// Whether balls held still keep turning about themselves.
enum class Spin { Keep, Stop };

/// Every ball and monster put still at p, so that chance cannot end a scripted run.
inline void parkBalls(MainGameLayer* layer, tern::Vec2 p, Spin spin) {
    for (tern::Array* list : PlayfieldTestAccess::ballLists(*layer))
        for (tern::Ref* ref : *list) {
            auto* ball = static_cast<tern::PhysicsSprite*>(ref);
            ball->setPosition(p);
            cpBodySetVelocity(ball->getCPBody(), cpvzero);
            if (spin == Spin::Stop) cpBodySetAngularVelocity(ball->getCPBody(), 0);
        }
}

/// A cut the runner has laid along the legs (each a turn point and the direction from it),
/// ended where the runner now is, on a border line or a wall.
inline void cutAlong(MainGameLayer* layer, std::initializer_list<std::pair<tern::Vec2, Direction>> legs,
                     tern::Vec2 runnerAt) {
    PlayfieldTestAccess::layPath(*layer, legs);
    PlayfieldTestAccess::placeRunner(*layer, runnerAt);
    layer->processCuttingRect(nullptr);
}

/// Level 1's winning cut begun as a player begins it, from the level's first frame: the balls
/// parked top right, the runner let settle, a swipe right and, past x 470, a swipe up. The cut
/// then runs on by itself. False when the runner did not settle or did not get there in time.
inline bool beginLevelOneWinningCut(MainGameLayer* layer, Spin spin) {
    parkBalls(layer, tern::Vec2(560, 900), spin);
    if (!runUntil([&] { return layer->view().runnerVelocity().y == 0; }, 60)) return false;
    fingerSwipe(tern::Vec2(80, 0));
    if (!runUntil([&] { return layer->view().runnerPosition().x >= 470; }, 60)) return false;
    fingerSwipe(tern::Vec2(0, 80));
    return true;
}

}  // namespace test_support
