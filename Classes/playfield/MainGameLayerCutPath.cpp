// The path side of a cut: the band a path cuts, the inside test that starts a cut, and the
// cues at the start and end of a cut.
#include <array>
#include <memory>

#include "app/SoundManager.h"
#include "field/CutSteps.h"
#include "field/FieldModel.h"
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/PlayfieldTypes.h"

namespace {

Direction directionAt(tern::Array* directions, size_t index) {
    auto* code = static_cast<tern::Integer*>(directions ? directions->objectAtIndex(index) : nullptr);
    return code ? directionFromCode(code->getValue()) : Direction::None;
}

}  // namespace

tern::Vec2 MainGameLayer::validateAddPaddingPoint(tern::Vec2 p, Direction code, float d) { return along(p, code, d); }

tern::Vec2 MainGameLayer::validateSubPaddingPoint(tern::Vec2 p, Direction code, float d) {
    return along(p, opposite(code), d);
}

tern::PointArray* MainGameLayer::makeRectFromStartPoint(tern::Vec2 a, tern::Vec2 b) {
    return makeRectFromTwoPointWithDelta(a, b, rules::kBandWidth);
}

tern::PointArray* MainGameLayer::makeRectFromTwoPointWithDelta(tern::Vec2 a, tern::Vec2 b, float width) {
    return FieldModel::bandCorners(a, b, width);
}

GPCPolygonSet* MainGameLayer::makePoligonsetFromPointArray(tern::PointArray* points, tern::Array* directions) {
    const size_t n = points ? points->count() : 0;
    if (n < 2) return nullptr;
    auto band = std::make_unique<GPCPolygonSet>();
    for (size_t i = 1; i < n; ++i) {
        // Each leg's band reaches past its end point, which fills the corner square at a turn.
        const tern::Vec2 start = points->getControlPointAtIndex(i - 1);
        const tern::Vec2 end = cutsteps::bandEnd(points->getControlPointAtIndex(i), directionAt(directions, i - 1));
        // A leg of no length has no direction and covers nothing.
        if (start == end) continue;
        const GPCPolygon leg(makeRectFromStartPoint(end, start));
        // Even the first leg goes through the union, which clamps coordinates that are not
        // numbers and drops what encloses nothing, so the band never holds them.
        band.reset(band->unionWithPolygon(&leg));
    }
    return band.release();
}

tern::Integer* MainGameLayer::directionObject(Direction direction) {
    // One shared box per code, held for the whole run: recording a turn allocates nothing.
    const int code = ::code(direction);
    static tern::Integer* boxes[::code(Direction::Down) + 1] = {};
    if (code < 0 || code > ::code(Direction::Down)) return tern::Integer::create(code);
    if (boxes[code] == nullptr) {
        boxes[code] = tern::Integer::create(code);
        boxes[code]->retain();
    }
    return boxes[code];
}

bool MainGameLayer::myPointInsidePolygon() {
    const tern::Vec2 p = runner->getPosition();
    tern::Vec2 probes[2] = {p, p};
    int probeCount = 1;
    if (cutStartPending) {
        // Probes to the sides, across the direction of travel: a runner sliding along a border
        // line 20 outside the field keeps both of them out.
        probeCount = 2;
        const std::array<tern::Vec2, 2> sides = cutsteps::sideProbes(p, cutDirection);
        probes[0] = sides[0];
        probes[1] = sides[1];
    }
    const int contours = fieldSet->count();
    for (int i = 0; i < contours; ++i)
        for (int k = 0; k < probeCount; ++k)
            if (fieldSet->contourContainsPosition(i, probes[k])) return true;
    return false;
}

void MainGameLayer::beginClipingRect() {
    cutParticles->setVisible(true);
    cutParticles->resetSystem();
    cutStartPoint = cutsteps::firstPoint(cutStartPoint, cutDirection);
    pathPoints->addControlPoint(cutStartPoint);
    pathDirections->addObject(directionObject(cutDirection));
    SoundManager::getInstance()->swipeSound();
    runner->setSpriteFrame("frame1");
}

void MainGameLayer::endClipingRect(bool removedSomething) {
    cutParticles->stopSystem();
    if (removedSomething) SoundManager::getInstance()->slideSound();
    runner->setSpriteFrame("frame0");
}

void MainGameLayer::hideCurrentPathIndicator() {
    cpSegmentShapeSetEndpoints(livePathSegment, cpvzero, cpvzero);
    // The world-space ends too, so that no ball can touch the old segment before the next step.
    cpShapeUpdate(livePathSegment, cpTransformIdentity);
}
