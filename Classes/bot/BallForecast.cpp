/*
 * Predicts ball paths by stepping a private Chipmunk space filled from the live playfield. Each
 * run empties that space, copies walls, border lines, balls and monsters into it, then records
 * every copy's position frame by frame. Later reads through at() use only the recorded paths, so
 * they show the level as it was when run() was called.
 */
#include "bot/BallForecast.h"

#include <algorithm>
#include <cstdint>

#include <chipmunk/chipmunk.h>

#include "field/BodyKind.h"
#include "field/Rules.h"
#include "playfield/MainGameLayer.h"
#include "playfield/PlayfieldView.h"

namespace {

// The user data pointer holds the kind itself as an integer and must not be dereferenced.
BodyKind kindOf(const cpBody* body) {
    return static_cast<BodyKind>(reinterpret_cast<intptr_t>(cpBodyGetUserData(body)));
}

// Returning false makes Chipmunk ignore the contact for this step, so the two bodies pass through
// each other.
cpBool filterByKind(cpArbiter* arbiter, cpSpace*, cpDataPointer) {
    cpBody* a = nullptr;
    cpBody* b = nullptr;
    cpArbiterGetBodies(arbiter, &a, &b);
    return kindsRespond(kindOf(a), kindOf(b));
}

void setKind(cpBody* body, BodyKind kind) {
    cpBodySetUserData(body, reinterpret_cast<void*>(static_cast<intptr_t>(kind)));
}

}  // namespace

// The copy's space lives as long as the forecast (every new space costs a line on standard
// output from the physics library); its shapes and bodies are made anew for every run.
struct BallForecast::World {
    cpSpace* space = nullptr;
    std::vector<cpShape*> shapes;
    std::vector<cpBody*> bodies;
    World() {
        space = cpSpaceNew();
        cpSpaceSetGravity(space, cpvzero);
        cpSpaceAddDefaultCollisionHandler(space)->preSolveFunc = filterByKind;
        // The static body belongs to the space and is not in bodies, so clear() leaves it alone
        // and this kind holds for every run.
        setKind(cpSpaceGetStaticBody(space), BodyKind::Frame);
    }
    ~World() {
        clear();
        cpSpaceFree(space);
    }
    void clear() {
        // Shapes go first because each one points to its body, which must still exist while the
        // shape is removed.
        for (cpShape* shape : shapes) {
            cpSpaceRemoveShape(space, shape);
            cpShapeFree(shape);
        }
        for (cpBody* body : bodies) {
            cpSpaceRemoveBody(space, body);
            cpBodyFree(body);
        }
        shapes.clear();
        bodies.clear();
    }
    cpShape* add(cpShape* shape) {
        shapes.push_back(shape);
        return cpSpaceAddShape(space, shape);
    }
    cpBody* add(cpBody* body) {
        bodies.push_back(body);
        return cpSpaceAddBody(space, body);
    }
};

namespace {

cpShape* copySegment(BallForecast::World* world, cpBody* body, const cpShape* original) {
    cpShape* copy = cpSegmentShapeNew(body, cpSegmentShapeGetA(original), cpSegmentShapeGetB(original),
                                      cpSegmentShapeGetRadius(original));
    // A new Chipmunk shape has no elasticity or friction, so without these copies the balls would
    // not bounce as they do in the game.
    cpShapeSetElasticity(copy, cpShapeGetElasticity(original));
    cpShapeSetFriction(copy, cpShapeGetFriction(original));
    return world->add(copy);
}

}  // namespace

BallForecast::BallForecast() = default;
BallForecast::~BallForecast() = default;

void BallForecast::run(const PlayfieldView& view, int frames) {
    ballsAhead.clear();
    framesAhead = std::max(1, frames);
    if (!ownWorld) ownWorld = std::make_unique<World>();
    World& world = *ownWorld;
    world.clear();
    cpSpace* space = world.space;
    for (const cpShape* wall : view.frameWalls()) copySegment(&world, cpSpaceGetStaticBody(space), wall);

    // The border lines get a body of their own so that the filter can tell them from the frame
    // walls. It is given no velocity and stays in place.
    cpBody* lines = world.add(cpBodyNewKinematic());
    setKind(lines, BodyKind::LineBody);
    for (const cpShape* shape : view.borderLines()) copySegment(&world, lines, shape);

    std::vector<const tern::PhysicsSprite*> sprites;
    std::vector<cpBody*> copies;
    for (const tern::Array* list : {&view.fieldBalls(), &view.monsters()}) {
        for (tern::Ref* ref : *list) {
            const auto* sprite = static_cast<const tern::PhysicsSprite*>(ref);
            // A sprite in both lists is copied once; a second circle on the same spot would
            // collide with the first.
            if (std::find(sprites.begin(), sprites.end(), sprite) != sprites.end()) continue;
            cpBody* original = sprite->getCPBody();
            // Skipped sprites leave no gap: copies and ballsAhead grow together, so an index here
            // need not match one in the view's lists.
            if (!original) continue;
            sprites.push_back(sprite);
            cpBody* body = world.add(cpBodyNew(cpBodyGetMass(original), cpBodyGetMoment(original)));
            cpBodySetPosition(body, cpBodyGetPosition(original));
            cpBodySetVelocity(body, cpBodyGetVelocity(original));
            cpBodySetAngle(body, cpBodyGetAngle(original));
            cpBodySetAngularVelocity(body, cpBodyGetAngularVelocity(original));
            setKind(body, MainGameLayer::bodyKind(original));
            cpShape* circle = world.add(cpCircleShapeNew(body, rules::kBallRadius, cpvzero));
            cpShapeSetElasticity(circle, 1);
            cpShapeSetFriction(circle, 1);
            copies.push_back(body);
            Ball ball;
            // Asked of fieldBalls itself, whichever list the sprite was met in.
            ball.holdsField = view.fieldBalls().containsObject(const_cast<tern::PhysicsSprite*>(sprite));
            ball.path.reserve(static_cast<size_t>(framesAhead) + 1);
            const cpVect p = cpBodyGetPosition(body);
            ball.path.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
            ballsAhead.push_back(std::move(ball));
        }
    }

    // Two half steps a frame, as in the game; another step size would find contacts at other
    // moments and the paths would drift apart. At an interval of 1/60 s, each step is 1/120 s.
    const double half = tern::Director::getInstance()->getAnimationInterval() / 2;
    for (int k = 1; k <= framesAhead; ++k) {
        cpSpaceStep(space, half);
        cpSpaceStep(space, half);
        for (size_t i = 0; i < copies.size(); ++i) {
            const cpVect p = cpBodyGetPosition(copies[i]);
            ballsAhead[i].path.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
        }
    }
}

tern::Vec2 BallForecast::at(size_t i, int k) const {
    const std::vector<tern::Vec2>& path = ballsAhead[i].path;
    // An empty path would give the clamp below an upper bound of -1, under its lower bound, which
    // is undefined.
    if (path.empty()) return tern::Vec2();
    // A path of 151 points answers k = 200 with path[150] and a negative k with path[0]. The ball
    // index i is not checked and must be below balls().size().
    return path[static_cast<size_t>(std::clamp(k, 0, static_cast<int>(path.size()) - 1))];
}
