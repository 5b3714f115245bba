// The frame update, the touch handlers, swipe recognition and steering of the runner.
#include <cmath>
#include <memory>

#include "PRKit/PRFilledPolygon.h"
#include "PRKit/Triangulate.h"
#include "app/SoundManager.h"
#include "field/CutSteps.h"
#include "field/FieldModel.h"
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/PathEdge.h"
#include "playfield/PlayfieldTypes.h"

namespace {

// The corners of a leg's band from b to a, as makeRectFromStartPoint(a, b) makes them; false
// for a leg that covers nothing.
bool legCorners(tern::Vec2 a, tern::Vec2 b, ClipVertex out[4]) {
    const cutsteps::LegCorners leg = cutsteps::legCorners(a, b);
    if (!leg.covers) return false;
    for (int k = 0; k < 4; ++k) out[k] = {leg.corner[k].x, leg.corner[k].y};
    return true;
}

Direction directionAt(tern::Array* directions, size_t index) {
    auto* code = static_cast<tern::Integer*>(directions->objectAtIndex(index));
    return code ? directionFromCode(code->getValue()) : Direction::None;
}

}  // namespace

void MainGameLayer::setupGesture() {
    gestureArea = tern::Director::getInstance()->getVisibleSize();
    auto* listener = tern::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](tern::Touch* t, tern::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](tern::Touch* t, tern::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](tern::Touch* t, tern::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](tern::Touch* t, tern::Event* e) { onTouchCancelled(t, e); };
    tern::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    touchActive = false;
    touchStart = tern::Vec2(0, 0);
}

bool MainGameLayer::onTouchBegan(tern::Touch* touch, tern::Event*) {
    touchStart = touchCurrent = touch->getLocation();
    touchActive = true;
    return true;
}

void MainGameLayer::onTouchMoved(tern::Touch* touch, tern::Event*) { touchCurrent = touch->getLocation(); }

void MainGameLayer::onTouchEnded(tern::Touch*, tern::Event*) { touchActive = false; }

void MainGameLayer::onTouchCancelled(tern::Touch* touch, tern::Event* event) { onTouchEnded(touch, event); }

Direction MainGameLayer::recogniseSwipe(tern::Vec2 start, tern::Vec2 current, float threshold) {
    const double dx = static_cast<double>(start.x) - current.x;
    const double dy = static_cast<double>(start.y) - current.y;
    // Horizontal first: a diagonal past both thresholds is a horizontal swipe.
    if (dx > threshold) return Direction::Left;
    if (dx < -threshold) return Direction::Right;
    if (dy > threshold) return Direction::Down;
    if (dy < -threshold) return Direction::Up;
    return Direction::None;
}

void MainGameLayer::gestureDetectRunLoop() {
    if (!touchActive) return;
    const Direction code = recogniseSwipe(touchStart, touchCurrent, rules::kSwipeShare * gestureArea.width);
    if (code == Direction::None) return;
    // One swipe per touch: the finger must come up before the next one.
    touchActive = false;
    didSwipe(code);
}

void MainGameLayer::didSwipe(Direction code) {
    if (gameStopped()) return;
    fadeFirstRunGuide();
    if (!steerRunner(code)) return;
    extendCut(code);
}

void MainGameLayer::fadeFirstRunGuide() {
    if (!guideShown) return;
    guideShown = false;
    if (tern::Node* guide = getChildByTag(PlayfieldTag::FirstRunGuide)) guide->runAction(tern::FadeOut::create(0.3f));
}

bool MainGameLayer::steerRunner(Direction code) {
    const tern::Vec2 p = runner->getPosition();
    const Direction lastDirection =
        pathDirections->count()
            ? directionFromCode(static_cast<tern::Integer*>(pathDirections->lastObject())->getValue())
            : Direction::None;
    if (!cutsteps::mayTurn(code, lastDirection, p, tern::Size(visibleWidth, visibleHeight))) return false;
    const tern::Vec2 velocity = cutsteps::runnerVelocity(code);
    cpBodySetVelocity(runner->getCPBody(), cpv(velocity.x, velocity.y));
    runner->setRotation(facing(code));
    return true;
}

void MainGameLayer::extendCut(Direction code) {
    const tern::Vec2 p = runner->getPosition();
    if (pathPoints->count() == 0) {
        // Only a swipe made off the field can start a cut; inside it only steers.
        cutStartPending = false;
        if (!myPointInsidePolygon()) {
            cutStartPending = true;
            cutDirection = code;
            cutStartPoint = p;
        }
        return;
    }

    SoundManager::getInstance()->swipeSound();
    pathDirections->addObject(directionObject(code));
    pathPoints->addControlPoint(p);
    const size_t n = pathPoints->count();
    tern::Vec2 a = pathPoints->getControlPointAtIndex(n - 2);
    const tern::Vec2 b = pathPoints->getControlPointAtIndex(n - 1);
    a = cutsteps::legStart(a, cutDirection, n == 2);
    cpShape* segment = pathSegmentPool.make(lineBody, cpv(a.x, a.y), cpv(b.x, b.y), rules::kPathRadius);
    cpShapeSetElasticity(segment, 1);
    cpShapeSetFriction(segment, 1);
    cpShapeSetCollisionType(segment, CollisionType::NewPath);
    cpSpaceAddShape(space, segment);
    pathSegments.push_back(segment);
    pathSegmentCount = static_cast<int>(pathSegments.size());
    // Only the newest finished leg stays harmless to the runner.
    for (int i = 0; i + 1 < pathSegmentCount; ++i) cpShapeSetCollisionType(pathSegments[i], CollisionType::OldPath);
}

void MainGameLayer::stepSpaceOneFrame() {
    const double half = tern::Director::getInstance()->getAnimationInterval() / 2;
    cpSpaceStep(space, half);
    cpSpaceStep(space, half);
    ++physicsSteps;
}

void MainGameLayer::update(float) {
    if (gameOver) return;
    // Fixed sub-steps whatever the measured frame time, so a frame is deterministic.
    stepSpaceOneFrame();
    gestureDetectRunLoop();

    const tern::Vec2 p = runner->getPosition();
    cutParticles->setPosition(p);

    if (cutStartPending) {
        switch (cutsteps::advanceArmedCut(cutStartPoint, p,
                                          [this] { return pathPoints->count() == 0 && myPointInsidePolygon(); })) {
            case cutsteps::ArmedCut::Begins:
                beginClipingRect();
                cutStartPending = false;
                break;
            case cutsteps::ArmedCut::Lapses:
                cutStartPending = false;
                break;
            case cutsteps::ArmedCut::Waiting:
                break;
        }
        return;
    }

    const size_t n = pathPoints->count();
    if (n == 0) {
        if (pathFillNode->isVisible()) pathFillNode->setVisible(false);
        if (pathEdge && pathEdge->isVisible()) pathEdge->setVisible(false);
        hideCurrentPathIndicator();
        return;
    }

    if (!pathFillNode->isVisible()) pathFillNode->setVisible(true);
    if (pathEdge && !pathEdge->isVisible()) pathEdge->setVisible(true);
    const tern::Vec2 a = cutsteps::legStart(pathPoints->getControlPointAtIndex(n - 1), cutDirection, n == 1);
    cpSegmentShapeSetEndpoints(livePathSegment, cpv(a.x, a.y), cpv(p.x, p.y));

    showPathBand(p);
}

void MainGameLayer::showPathBand(tern::Vec2 runnerAt) {
    const size_t n = pathPoints->count();
    const tern::Vec2 last = pathPoints->getControlPointAtIndex(n - 1);
    // The finished legs change only at a turn (or with a new path): their band and its triangles
    // are made then, and every other frame adds the live leg's rectangle to them.
    const bool bandChanged = finishedBandPoints != n || !(finishedBandEnd == last);
    if (bandChanged) {
        // Only the leg just finished joins the union, so a turn costs the same late in a long
        // cut as early; a path changed any other way is laid again.
        const bool oneMoreLeg = finishedBandPoints >= 1 && finishedBandPoints + 1 == n &&
                                finishedBandEnd == pathPoints->getControlPointAtIndex(n - 2);
        if (!oneMoreLeg) finishedBand.clear();
        for (size_t i = oneMoreLeg ? n - 1 : 1; i < n; ++i) {
            const tern::Vec2 end =
                cutsteps::bandEnd(pathPoints->getControlPointAtIndex(i), directionAt(pathDirections, i - 1));
            ClipVertex corners[4];
            if (legCorners(end, pathPoints->getControlPointAtIndex(i - 1), corners)) finishedBand.add(corners);
        }
        finishedBandPoints = n;
        finishedBandEnd = last;
        finishedBandTriangles.clear();
        // A path that loops over itself leaves holes in its band: the node shows the largest
        // contour.
        const ClipPolygon* record = finishedBand.record();
        int best = -1;
        double bestArea = -1.0;
        for (int c = 0; c < record->contourCount; ++c) {
            const double area = std::fabs(GPCPolygon::signedArea(&record->contour[c]));
            if (area > bestArea) {
                bestArea = area;
                best = c;
            }
        }
        if (best >= 0) {
            bandContour.clear();
            const ClipVertexList& list = record->contour[best];
            for (int i = 0; i < list.count; ++i)
                bandContour.emplace_back(static_cast<float>(list.vertex[i].x), static_cast<float>(list.vertex[i].y));
            Triangulate::Process(bandContour, finishedBandTriangles, triangulationWork);
        }
    }
    // The finished band's triangles stay at the front from frame to frame; only the live leg's
    // six entries after them change.
    if (bandChanged || pathTriangles.size() < finishedBandTriangles.size())
        pathTriangles.assign(finishedBandTriangles.begin(), finishedBandTriangles.end());
    else
        pathTriangles.resize(finishedBandTriangles.size());
    // The live leg, from the last turn point to 20 past the runner, drawn over the finished band
    // where they overlap: the pattern is opaque, so the overlap shows as the union would.
    ClipVertex c[4];
    const bool live = legCorners(cutsteps::bandEnd(runnerAt, directionAt(pathDirections, n - 1)), last, c);
    if (live) {
        for (int k : {0, 1, 2, 0, 2, 3})
            pathTriangles.emplace_back(static_cast<float>(c[k].x), static_cast<float>(c[k].y));
    }
    if (pathEdge) {
        edgeOutline.clear();
        if (!finishedBandTriangles.empty())
            for (const Vector2d& v : bandContour) edgeOutline.emplace_back(v.GetX(), v.GetY());
        tern::Vec2 leg[4];
        for (int k = 0; k < 4; ++k) leg[k] = tern::Vec2(static_cast<float>(c[k].x), static_cast<float>(c[k].y));
        pathEdge->setBand(edgeOutline, live ? leg : nullptr);
    }
    pathFillNode->setTriangles(pathTriangles, bandChanged ? 0 : static_cast<int>(finishedBandTriangles.size()));
}
