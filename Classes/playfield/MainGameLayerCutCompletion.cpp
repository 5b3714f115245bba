// How a cut ends: the path band comes out of the field, pieces without a ball fly away, and
// the score, fill and border follow the new field.
#include <memory>

#include "field/CutSteps.h"
#include "field/FieldModel.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"

namespace {

// A piece whose centre lies in none of the former contours fades where it is.
const tern::Vec2 kFallbackRemoval(0, 0);

}  // namespace

void MainGameLayer::processCuttingRect(cpShape*) {
    // A level that ended in this step keeps its path as it was until it is replayed.
    if (gameOver) return;
    const size_t n = pathPoints->count();
    if (n > 0) {
        const tern::Vec2 p = runner->getPosition();
        const Direction lastDirection =
            directionFromCode(static_cast<tern::Integer*>(pathDirections->lastObject())->getValue());
        // With the band's forward extension it ends a little beyond the runner.
        pathPoints->addControlPoint(cutsteps::lastPoint(p, lastDirection));
        const std::unique_ptr<GPCPolygonSet> band(makePoligonsetFromPointArray(pathPoints, pathDirections));
        const bool removedSomething =
            FieldModel::cutBand(fieldSet.get(), band.get(), balls, removedSet.get(), &removalColor, kFallbackRemoval);
        updateScore();
        setUpFillTexture();
        endClipingRect(removedSomething);
        restructBorderLine();
    }
    resetPath();
}

void MainGameLayer::resetPath() {
    // Emptied in place when the layer is its only holder, so that a runner sliding along the
    // border (a reset every touch) allocates nothing.
    if (pathPoints->getReferenceCount() == 1) {
        pathPoints->removeAll();
    } else {
        TERN_SAFE_RELEASE(pathPoints);
        pathPoints = tern::PointArray::create(kPooledPathSegments);
        pathPoints->retain();
    }
    pathDirections->removeAllObjects();
    finishedBand.clear();
    finishedBandPoints = 0;
    for (cpShape* segment : pathSegments) freeShape(segment);
    pathSegments.clear();
    pathSegmentCount = 0;
}
