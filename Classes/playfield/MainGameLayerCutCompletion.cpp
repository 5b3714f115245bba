// How a cut ends: the path band comes out of the field, pieces without a ball fly away, and
// the score, fill and border follow the new field.
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"

namespace {

constexpr float kRunnerPullBack = 15.f;

}  // namespace

void MainGameLayer::processCuttingRect(cpShape*) {
    // A level that ended in this step keeps its path as it was until it is replayed.
    if (gameOver) return;
    const size_t n = pathPoints->count();
    if (n > 0) {
        const tern::Vec2 p = runner->getPosition();
        const int lastDirection = static_cast<tern::Integer*>(pathDirections->lastObject())->getValue();
        // With the band's forward extension of 20 it ends 5 beyond the runner.
        pathPoints->addControlPoint(validateSubPaddingPoint(p, lastDirection, kRunnerPullBack));
        GPCPolygonSet* band = makePoligonsetFromPointArray(pathPoints, pathDirections);

        bool removedSomething = false;
        GPCPolygonSet* cut = fieldSet->differenceWithPolygonSet(band);
        auto* before = new GPCPolygonSet(fieldSet->toArray());
        fieldSet->clearAll();
        const int pieces = cut->count();
        for (int i = 0; i < pieces; ++i) {
            GPCPolygon* piece = cut->polygonAtIndex(i);
            bool held = false;
            for (tern::Ref* ref : *balls) {
                if (piece->containtPosition(static_cast<tern::Node*>(ref)->getPosition())) {
                    held = true;
                    break;
                }
            }
            if (held) {
                fieldSet->addPolygon(piece);
            } else {
                removedSomething = true;
                removedSet->addPolygon(piece);
                removalColor = tern::Color4F(0, 0, 0, 1);
                // The piece flies away from the middle of the contour it was cut from.
                const tern::Vec2 middle = piece->centralPoint();
                tern::Vec2 away(0, 0);
                for (int k = 0; k < before->count(); ++k) {
                    GPCPolygon* former = before->polygonAtIndex(k);
                    const bool found = former->containtPosition(middle);
                    if (found) away = piece->calculateRemovalDirectionFromPoint(former->centralPoint());
                    delete former;
                    if (found) break;
                }
                removedSet->addRemovalVector(away);
            }
            delete piece;
        }
        delete cut;
        delete before;
        updateScore();
        setUpFillTexture();
        delete band;
        endClipingRect(removedSomething);
        restructBorderLine();
    }
    resetPath();
}

void MainGameLayer::resetPath() {
    TERN_SAFE_RELEASE(pathPoints);
    pathPoints = tern::PointArray::create(32);
    pathPoints->retain();
    pathDirections->removeAllObjects();
    for (cpShape* segment : pathSegments) {
        cpSpaceRemoveShape(space, segment);
        cpShapeFree(segment);
    }
    pathSegments.clear();
    pathSegmentCount = 0;
}
