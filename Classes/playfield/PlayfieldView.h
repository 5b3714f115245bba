// What a tool outside the playfield may read of a level being played, and nothing it may change:
// the field and its border, the balls, the runner, the cut under way and how the level stands.
// The bot, the replay digest, the web page's state and the tests read the playfield through it.
#pragma once
#include <vector>

#include <chipmunk/chipmunk.h>

#include "field/Direction.h"
#include "tern.h"

class GameOverLayer;
class GPCPolygonSet;
class MainGameLayer;

class PlayfieldView {
public:
    explicit PlayfieldView(const MainGameLayer& layer) : playfield(&layer) {}

    // The field.
    const GPCPolygonSet& field() const;
    /// The area the level started with, and the share of it still in the field (per cent).
    float startingArea() const;
    float leftPercent() const;
    /// The four frame walls and the border lines around the field, as physics segments.
    std::vector<const cpShape*> frameWalls() const;
    std::vector<const cpShape*> borderLines() const;
    /// The pieces a cut has just taken off, sliding away as they fade.
    const GPCPolygonSet& cutOffPieces() const;

    // The balls: those that hold the field (normal balls and the monsters that hold it), and
    // every monster; a monster that holds the field is in both.
    const tern::Array& fieldBalls() const;
    const tern::Array& monsters() const;

    // The runner.
    const tern::PhysicsSprite& runner() const;
    tern::Vec2 runnerPosition() const;
    cpVect runnerVelocity() const;

    // The cut.
    const tern::PointArray& pathPoints() const;
    bool cutting() const;
    std::vector<Direction> pathDirections() const;
    int pathSegmentCount() const;
    /// A swipe off the field armed a cut, which waits for the runner to enter the field.
    bool cutArmed() const;
    Direction armedDirection() const;
    tern::Vec2 armedAt() const;

    // The finger on the playfield.
    bool touchActive() const;
    tern::Vec2 touchStart() const;
    tern::Vec2 touchCurrent() const;

    // How the level stands.
    /// The first run's guide is on the field (until the first swipe).
    bool guideShown() const;
    bool won() const;
    bool over() const;
    /// The result overlay, once the level has ended (null before).
    const GameOverLayer* resultOverlay() const;

private:
    const MainGameLayer* playfield;
};
