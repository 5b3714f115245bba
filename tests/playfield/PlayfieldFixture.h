// A level on a real headless engine, with helpers to hold the balls still, place the runner,
// swipe, and read what was played.
#pragma once
#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PRKit/PRFilledPolygon.h"
#include "ProgressFixture.h"
#include "app/GameManager.h"
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "playfield/PlayfieldTypes.h"
#include "playfield/SegmentShapeContainer.h"
#include "tern.h"

class PlayfieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::startFromProgress(1);
        tern::AudioEngine::getInstance()->resetPlayCounts();
        srand48(7);
    }
    void TearDown() override { tern::TestDriver::reset(); }

    /// A base scene with a game scene pushed over it, like level selection starting a level.
    /// The balls are stopped before the first frame unless asked otherwise.
    MainGameLayer* startLevel(int level, bool freeze = true, tern::Scene* below = nullptr) {
        GameManager::getInstance()->selectCurrentLevel(level);
        base = below ? below : tern::Scene::create();
        tern::Director::getInstance()->runWithScene(base);
        tern::TestDriver::runFrames(1);
        scene = MainScene::create();
        layer = scene->getGameLayer();
        if (freeze) freezeBalls();
        tern::Director::getInstance()->pushScene(scene);
        tern::TestDriver::runFrames(1);
        return layer;
    }

    /// Every ball sprite, normal or monster, once.
    std::vector<tern::PhysicsSprite*> allBalls() const {
        std::vector<tern::PhysicsSprite*> all;
        for (tern::Array* list : {layer->balls, layer->monsters}) {
            for (tern::Ref* ref : *list) {
                auto* sprite = static_cast<tern::PhysicsSprite*>(ref);
                if (std::find(all.begin(), all.end(), sprite) == all.end()) all.push_back(sprite);
            }
        }
        return all;
    }

    void freezeBalls() {
        for (tern::PhysicsSprite* ball : allBalls()) {
            cpBodySetVelocity(ball->getCPBody(), cpvzero);
            cpBodySetAngularVelocity(ball->getCPBody(), 0);
        }
    }

    /// Puts every ball at p, still.
    void parkBalls(tern::Vec2 p) {
        for (tern::PhysicsSprite* ball : allBalls()) {
            ball->setPosition(p);
            cpBodySetVelocity(ball->getCPBody(), cpvzero);
            cpBodySetAngularVelocity(ball->getCPBody(), 0);
        }
    }

    void placeRunner(tern::Vec2 p, cpVect velocity = cpvzero) {
        layer->runner->setPosition(p);
        cpBodySetVelocity(layer->runner->getCPBody(), velocity);
    }

    cpVect runnerVelocity() const { return cpBodyGetVelocity(layer->runner->getCPBody()); }

    /// Lays a cut in progress as the frame update and the swipes would have: the points, the
    /// direction of each leg, and the runner where it is now, moving at `velocity`.
    void layPath(std::initializer_list<std::pair<tern::Vec2, int>> legs, tern::Vec2 runnerAt,
                 cpVect velocity = cpvzero) {
        for (const auto& [point, code] : legs) {
            layer->pathPoints->addControlPoint(point);
            layer->pathDirections->addObject(tern::Integer::create(code));
        }
        placeRunner(runnerAt, velocity);
    }

    /// Begins a cut as the runner does when it leaves the bottom wall at x heading up: the cut
    /// starts on the wall and the runner is already 40 up.
    void beginCutAt(float x) {
        layer->cutDirection = Direction::Up;
        layer->cutStartPoint = tern::Vec2(x, 14);
        placeRunner(tern::Vec2(x, 40));
        layer->beginClipingRect();
    }

    /// The runner, cutting, reaches each point in turn and turns there.
    void cutAlong(std::initializer_list<std::pair<tern::Vec2, int>> turns) {
        for (const auto& [point, code] : turns) {
            placeRunner(point);
            layer->didSwipe(code);
        }
    }

    /// A finger put down at the centre, moved by delta and held for one frame, then lifted.
    void swipe(tern::Vec2 delta) {
        const tern::Vec2 from(320, 600);
        tern::TestDriver::touchBegan(from);
        tern::TestDriver::touchMoved(from + delta);
        tern::TestDriver::runFrames(1);
        tern::TestDriver::touchEnded(from + delta);
    }

    /// Shapes in the layer's space: freed shapes cannot be asked about, but they no longer count.
    size_t shapesInSpace() const {
        size_t n = 0;
        cpSpaceEachShape(
            layer->space, [](cpShape*, void* count) { ++*static_cast<size_t*>(count); }, &n);
        return n;
    }

    static unsigned plays(const std::string& file) { return tern::AudioEngine::getInstance()->getPlayCount(file); }

    std::string scoreText() const {
        return static_cast<tern::LabelTTF*>(layer->getChildByTag(PlayfieldTag::ScoreLabel))->getString();
    }

    /// Replaces the field with one contour.
    void setField(const std::vector<tern::Vec2>& corners) {
        tern::PointArray* points = tern::PointArray::create(corners.size());
        for (const tern::Vec2& p : corners) points->addControlPoint(p);
        GPCPolygon polygon(points);
        layer->fieldSet = std::make_unique<GPCPolygonSet>(&polygon);
    }

    /// Border segments as (x0, y0, x1, y1), sorted, for comparing rings whatever their order.
    std::vector<std::array<float, 4>> borderSegments() const {
        std::vector<std::array<float, 4>> out;
        for (tern::Ref* ref : *layer->borderLines) {
            cpShape* shape = static_cast<SegmentShapeContainer*>(ref)->shape;
            const cpVect a = cpSegmentShapeGetA(shape), b = cpSegmentShapeGetB(shape);
            out.push_back({float(a.x), float(a.y), float(b.x), float(b.y)});
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    tern::Scene* base = nullptr;
    MainScene* scene = nullptr;
    MainGameLayer* layer = nullptr;
};
