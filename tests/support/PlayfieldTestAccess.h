// The one way into a playfield's insides, for the tests, benchmarks and tools that lay a level
// out by hand (balls held still, the runner put somewhere, a path or a field laid down) or look at
// what no player-facing reader needs (the drawing nodes, the physics shapes). The game itself
// never defines or includes this; everything else reads a level through MainGameLayer::view().
#pragma once
#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include <chipmunk/chipmunk.h>

#include "field/Direction.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "tern.h"

class PlayfieldTestAccess {
public:
    // --- Laying a level out ---

    /// Every ball, normal or monster, once each (a monster that holds the field is on both lists).
    static std::vector<tern::PhysicsSprite*> everyBall(const MainGameLayer& layer) {
        std::vector<tern::PhysicsSprite*> all;
        for (tern::Array* list : ballLists(layer)) {
            for (tern::Ref* ref : *list) {
                auto* sprite = static_cast<tern::PhysicsSprite*>(ref);
                if (std::find(all.begin(), all.end(), sprite) == all.end()) all.push_back(sprite);
            }
        }
        return all;
    }
    /// The two lists as the level keeps them, normal balls and field-holding monsters, then every
    /// monster, for set-ups that must visit them in the level's own order.
    static std::array<tern::Array*, 2> ballLists(const MainGameLayer& layer) { return {layer.balls, layer.monsters}; }
    /// Stops every ball where it is, or puts it still at p.
    static void stopBalls(const MainGameLayer& layer) {
        for (tern::PhysicsSprite* ball : everyBall(layer)) stop(ball);
    }
    static void parkBalls(const MainGameLayer& layer, tern::Vec2 p) {
        for (tern::PhysicsSprite* ball : everyBall(layer)) {
            ball->setPosition(p);
            stop(ball);
        }
    }

    /// The runner, to turn or move it by hand (never null once the level is made).
    static tern::PhysicsSprite* runner(MainGameLayer& layer) { return layer.runner; }
    static void placeRunner(MainGameLayer& layer, tern::Vec2 p, cpVect velocity = cpvzero) {
        layer.runner->setPosition(p);
        cpBodySetVelocity(layer.runner->getCPBody(), velocity);
    }

    /// Adds legs to the path as the frame update and the swipes would have: each point with the
    /// direction the runner left it in.
    static void layPath(MainGameLayer& layer, const std::vector<std::pair<tern::Vec2, Direction>>& legs) {
        for (const auto& [point, direction] : legs) {
            layer.pathPoints->addControlPoint(point);
            layer.pathDirections->addObject(tern::Integer::create(code(direction)));
        }
    }

    /// Puts a field in place of the level's; the score measures against startingArea when one is
    /// given, else against the level's own starting area.
    static void replaceField(MainGameLayer& layer, std::unique_ptr<GPCPolygonSet> field, float startingArea = 0) {
        layer.fieldSet = std::move(field);
        if (startingArea > 0) layer.initialFieldArea = startingArea;
    }
    /// The pieces cut off, and the colour they fade in, to add one as a cut leaves it.
    static GPCPolygonSet& cutOffPieces(MainGameLayer& layer) { return *layer.removedSet; }
    static tern::Color4F& cutOffColour(MainGameLayer& layer) { return layer.removalColor; }
    static const tern::Color4F& cutOffColour(const MainGameLayer& layer) { return layer.removalColor; }

    /// The physics space, for shapes and bodies of a test's own.
    static cpSpace* space(const MainGameLayer& layer) { return layer.space; }
    /// Takes a shape the layer made out of the space and frees it as the layer frees its own
    /// (border lines live in the layer's pool).
    static void freeShape(MainGameLayer& layer, cpShape* shape) { layer.freeShape(shape); }

    // --- Insides ---

    static const tern::Array& fieldFills(const MainGameLayer& layer) { return *layer.fillNodes; }
    static BackgroundOutsideField* background(MainGameLayer& layer) { return layer.background; }
    static const tern::ParticleSystem& cutParticles(const MainGameLayer& layer) { return *layer.cutParticles; }
    static const PRFilledPolygon& pathFill(const MainGameLayer& layer) { return *layer.pathFillNode; }
    static const PathEdge* pathEdge(const MainGameLayer& layer) { return layer.pathEdge; }
    static cpBody* lineBody(const MainGameLayer& layer) { return layer.lineBody; }
    static cpShape* liveLeg(const MainGameLayer& layer) { return layer.livePathSegment; }
    /// The physics segments of the finished legs, oldest first.
    static const std::vector<cpShape*>& legs(const MainGameLayer& layer) { return layer.pathSegments; }
    static long physicsFramesRun(const MainGameLayer& layer) { return layer.physicsSteps; }

private:
    static void stop(tern::PhysicsSprite* ball) {
        cpBodySetVelocity(ball->getCPBody(), cpvzero);
        cpBodySetAngularVelocity(ball->getCPBody(), 0);
    }
};
