// The read-only view of a level being played (see PlayfieldView.h).
#include "playfield/PlayfieldView.h"

#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/PlayfieldTypes.h"
#include "playfield/SegmentShapeContainer.h"
#include "screens/GameOverLayer.h"

// Hands out the layer's own object, not a copy, and dereferences it unchecked: the layer must be
// set up and must outlive the reference. The other accessors that return references work the same
// way.
const GPCPolygonSet& PlayfieldView::field() const { return *playfield->fieldSet; }

float PlayfieldView::startingArea() const { return playfield->initialFieldArea; }

float PlayfieldView::leftPercent() const { return playfield->leftPercent(); }

std::vector<const cpShape*> PlayfieldView::frameWalls() const {
    std::vector<const cpShape*> walls;
    // A wall slot that is null is skipped, so the result can be shorter than the array and its
    // indices need not match it.
    for (const cpShape* wall : playfield->frameWalls)
        if (wall) walls.push_back(wall);
    return walls;
}

std::vector<const cpShape*> PlayfieldView::borderLines() const {
    std::vector<const cpShape*> lines;
    // The cast is unchecked and relies on borderLines holding nothing but SegmentShapeContainer
    // objects. The shapes are borrowed: a pointer from this list is good only until the layer
    // frees that border line.
    for (const tern::Ref* ref : *playfield->borderLines)
        if (const cpShape* shape = static_cast<const SegmentShapeContainer*>(ref)->shape) lines.push_back(shape);
    return lines;
}

const GPCPolygonSet& PlayfieldView::cutOffPieces() const { return *playfield->removedSet; }

const tern::Array& PlayfieldView::fieldBalls() const { return *playfield->balls; }

const tern::Array& PlayfieldView::monsters() const { return *playfield->monsters; }

const tern::PhysicsSprite& PlayfieldView::runner() const { return *playfield->runner; }

tern::Vec2 PlayfieldView::runnerPosition() const { return playfield->runner->getPosition(); }

cpVect PlayfieldView::runnerVelocity() const { return cpBodyGetVelocity(playfield->runner->getCPBody()); }

const tern::PointArray& PlayfieldView::pathPoints() const { return *playfield->pathPoints; }

// A cut counts as under way from its first path point; there is no separate flag to keep in step.
bool PlayfieldView::cutting() const { return playfield->pathPoints->count() > 0; }

std::vector<Direction> PlayfieldView::pathDirections() const {
    std::vector<Direction> directions;
    directions.reserve(playfield->pathDirections->count());
    // The layer keeps each direction as a boxed integer code; they are turned back into Direction
    // values in path order.
    for (const tern::Ref* ref : *playfield->pathDirections)
        directions.push_back(directionFromCode(static_cast<const tern::Integer*>(ref)->getValue()));
    return directions;
}

int PlayfieldView::pathSegmentCount() const { return playfield->pathSegmentCount; }

bool PlayfieldView::cutArmed() const { return playfield->cutStartPending; }

// Returned whether or not a cut is armed, as is armedAt, so ask cutArmed first.
Direction PlayfieldView::armedDirection() const { return playfield->cutDirection; }

tern::Vec2 PlayfieldView::armedAt() const { return playfield->cutStartPoint; }

bool PlayfieldView::touchActive() const { return playfield->touchActive; }

tern::Vec2 PlayfieldView::touchStart() const { return playfield->touchStart; }

tern::Vec2 PlayfieldView::touchCurrent() const { return playfield->touchCurrent; }

bool PlayfieldView::guideShown() const { return playfield->guideShown; }

bool PlayfieldView::won() const { return playfield->levelWon; }

bool PlayfieldView::over() const { return playfield->gameOver; }

const GameOverLayer* PlayfieldView::resultOverlay() const {
    // Looked up by tag at each call rather than remembered. The result is null both when no child
    // has the tag and when the child is of another type.
    return dynamic_cast<const GameOverLayer*>(playfield->getChildByTag(PlayfieldTag::ResultOverlay));
}
