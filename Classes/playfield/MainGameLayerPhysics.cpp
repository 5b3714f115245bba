// The physics world: space, frame walls, the line body, the contact call-backs, the body-kind
// filter and the post-step call-backs through which contacts reach the game.
#include <cmath>

#include "field/Rules.h"
#include "playfield/MainGameLayer.h"
#include "playfield/PlayfieldTypes.h"

namespace {

MainGameLayer* layerOf(cpBody* body) {
    auto* record = static_cast<PlayfieldBody*>(cpBodyGetUserData(body));
    return record ? record->layer : nullptr;
}

// Runs in every handler's pre-solve: a filtered pair is still detected (its begin call-back
// has run) but gets no impulse.
cpBool kindFilter(cpArbiter* arbiter, cpSpace*, cpDataPointer) {
    cpBody* a = nullptr;
    cpBody* b = nullptr;
    cpArbiterGetBodies(arbiter, &a, &b);
    return kindsRespond(MainGameLayer::bodyKind(a), MainGameLayer::bodyKind(b));
}

}  // namespace

void postStepMove(cpSpace*, void* key, void* data) {
    auto* runnerShape = static_cast<cpShape*>(key);
    cpBody* body = cpShapeGetBody(runnerShape);
    cpBodySetVelocity(body, cpvzero);
    if (MainGameLayer* layer = layerOf(body)) layer->processCuttingRect(static_cast<cpShape*>(data));
}

void postStepStopGame(cpSpace*, void* key, void*) {
    auto* shape = static_cast<cpShape*>(key);
    cpBody* body = cpShapeGetBody(shape);
    cpBodySetVelocity(body, cpvzero);
    if (MainGameLayer* layer = layerOf(body)) {
        layer->processStopGame(static_cast<tern::Sprite*>(cpShapeGetUserData(shape)));
    }
}

cpBool handleCollision(cpArbiter* arbiter, cpSpace* space, cpDataPointer) {
    cpShape* a = nullptr;
    cpShape* b = nullptr;
    cpArbiterGetShapes(arbiter, &a, &b);
    // Keyed by the runner's shape: a second call-back for it in the same step is dropped.
    if (cpShapeGetCollisionType(a) == CollisionType::OldPath) {
        cpSpaceAddPostStepCallback(space, postStepStopGame, b, nullptr);
    } else {
        cpSpaceAddPostStepCallback(space, postStepMove, b, a);
    }
    return cpTrue;
}

cpBool handleCollisionDead(cpArbiter* arbiter, cpSpace* space, cpDataPointer) {
    cpShape* a = nullptr;
    cpShape* b = nullptr;
    cpArbiterGetShapes(arbiter, &a, &b);
    if (cpShapeGetCollisionType(a) != CollisionType::Border)
        cpSpaceAddPostStepCallback(space, postStepStopGame, b, nullptr);
    return cpTrue;
}

void MainGameLayer::initPhysics() {
    {
        // Chipmunk's debug build prints a banner for every new space.
        tern::OutputToLog banner(1);
        space = cpSpaceNew();
    }
    cpSpaceSetGravity(space, cpvzero);

    const double w = visibleWidth;
    const double h = std::trunc(visibleHeight);
    const double d = 16 - 5 - 5;
    cpBody* staticBody = cpSpaceGetStaticBody(space);
    setBodyKind(staticBody, BodyKind::Frame, nullptr);

    const cpVect ends[4][2] = {
        {cpv(d, d), cpv(w - d, d)},          // bottom
        {cpv(d, h - d), cpv(w - d, h - d)},  // top
        {cpv(d, h - d), cpv(d, d)},          // left
        {cpv(w - d, h - d), cpv(w - d, d)},  // right
    };
    for (int i = 0; i < 4; ++i) {
        cpShape* wall = cpSegmentShapeNew(staticBody, ends[i][0], ends[i][1], 5);
        cpShapeSetCollisionType(wall, CollisionType::Border);
        cpShapeSetElasticity(wall, 1);
        cpShapeSetFriction(wall, 1);
        cpSpaceAddShape(space, wall);
        frameWalls[i] = wall;
    }

    addHandleCollisionDection();

    // Chipmunk 7 refuses infinite mass on a dynamic body; a kinematic body never moves by contact.
    lineBody = cpBodyNewKinematic();
    cpSpaceAddBody(space, lineBody);
    setBodyKind(lineBody, BodyKind::LineBody, nullptr);

    livePathSegment = cpSegmentShapeNew(lineBody, cpvzero, cpvzero, rules::kLiveLegRadius);
    cpShapeSetElasticity(livePathSegment, 1);
    cpShapeSetFriction(livePathSegment, 1);
    cpShapeSetCollisionType(livePathSegment, CollisionType::NewPath);
    cpSpaceAddShape(space, livePathSegment);

    createMainFrameBorder();
}

void MainGameLayer::addHandleCollisionDection() {
    struct Row {
        cpCollisionType first, second;
        cpCollisionBeginFunc begin;
    };
    const Row rows[] = {
        {CollisionType::Border, CollisionType::Runner, handleCollision},
        {CollisionType::OldPath, CollisionType::Runner, handleCollision},
        {CollisionType::NewPath, CollisionType::Ball, handleCollisionDead},
        {CollisionType::OldPath, CollisionType::Ball, handleCollisionDead},
    };
    for (const Row& row : rows) {
        cpCollisionHandler* handler = cpSpaceAddCollisionHandler(space, row.first, row.second);
        handler->beginFunc = row.begin;
        handler->preSolveFunc = kindFilter;
    }
    cpSpaceAddDefaultCollisionHandler(space)->preSolveFunc = kindFilter;
}
