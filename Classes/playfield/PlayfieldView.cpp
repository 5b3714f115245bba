// The read-only view of a level being played (see PlayfieldView.h).
#include "playfield/PlayfieldView.h"

#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/PlayfieldTypes.h"
#include "playfield/SegmentShapeContainer.h"
#include "screens/GameOverLayer.h"

const GPCPolygonSet& PlayfieldView::field() const { return *layer_->fieldSet; }

float PlayfieldView::startingArea() const { return layer_->initialFieldArea; }

float PlayfieldView::leftPercent() const { return layer_->leftPercent(); }

std::vector<const cpShape*> PlayfieldView::frameWalls() const {
    std::vector<const cpShape*> walls;
    for (const cpShape* wall : layer_->frameWalls)
        if (wall) walls.push_back(wall);
    return walls;
}

std::vector<const cpShape*> PlayfieldView::borderLines() const {
    std::vector<const cpShape*> lines;
    for (const tern::Ref* ref : *layer_->borderLines)
        if (const cpShape* shape = static_cast<const SegmentShapeContainer*>(ref)->shape) lines.push_back(shape);
    return lines;
}

const GPCPolygonSet& PlayfieldView::cutOffPieces() const { return *layer_->removedSet; }

const tern::Array& PlayfieldView::fieldBalls() const { return *layer_->balls; }

const tern::Array& PlayfieldView::monsters() const { return *layer_->monsters; }

const tern::PhysicsSprite& PlayfieldView::runner() const { return *layer_->runner; }

tern::Vec2 PlayfieldView::runnerPosition() const { return layer_->runner->getPosition(); }

cpVect PlayfieldView::runnerVelocity() const { return cpBodyGetVelocity(layer_->runner->getCPBody()); }

const tern::PointArray& PlayfieldView::pathPoints() const { return *layer_->pathPoints; }

bool PlayfieldView::cutting() const { return layer_->pathPoints->count() > 0; }

std::vector<Direction> PlayfieldView::pathDirections() const {
    std::vector<Direction> directions;
    directions.reserve(layer_->pathDirections->count());
    for (const tern::Ref* ref : *layer_->pathDirections)
        directions.push_back(directionFromCode(static_cast<const tern::Integer*>(ref)->getValue()));
    return directions;
}

int PlayfieldView::pathSegmentCount() const { return layer_->pathSegmentCount; }

bool PlayfieldView::cutArmed() const { return layer_->cutStartPending; }

Direction PlayfieldView::armedDirection() const { return layer_->cutDirection; }

tern::Vec2 PlayfieldView::armedAt() const { return layer_->cutStartPoint; }

bool PlayfieldView::touchActive() const { return layer_->touchActive; }

tern::Vec2 PlayfieldView::touchStart() const { return layer_->touchStart; }

tern::Vec2 PlayfieldView::touchCurrent() const { return layer_->touchCurrent; }

bool PlayfieldView::guideShown() const { return layer_->guideShown; }

bool PlayfieldView::won() const { return layer_->levelWon; }

bool PlayfieldView::over() const { return layer_->gameOver; }

const GameOverLayer* PlayfieldView::resultOverlay() const {
    return dynamic_cast<const GameOverLayer*>(layer_->getChildByTag(PlayfieldTag::ResultOverlay));
}
