// Creation and destruction of the playfield, and the record of each body's kind.
#include "playfield/MainGameLayer.h"

#include <vector>

#include "geometry/GPCPolygonSet.h"
#include "playfield/SegmentShapeContainer.h"

MainGameLayer* MainGameLayer::create() {
    // Every member has its zero value from its initialiser, so nothing needs clearing first.
    return tern::createAutoreleased<MainGameLayer>();
}

MainGameLayer::~MainGameLayer() {
    TERN_SAFE_RELEASE_NULL(pathPoints);
    TERN_SAFE_RELEASE_NULL(fillNodes);
    TERN_SAFE_RELEASE_NULL(pathDirections);
    // The sprites may outlive this layer for a moment (the node tree lets go of them after
    // this destructor, an action may still hold one): unbind them before their bodies go.
    if (balls) {
        for (tern::Ref* ref : *balls) static_cast<tern::PhysicsSprite*>(ref)->setCPBody(nullptr);
    }
    if (monsters) {
        for (tern::Ref* ref : *monsters) static_cast<tern::PhysicsSprite*>(ref)->setCPBody(nullptr);
    }
    if (runner) runner->setCPBody(nullptr);
    TERN_SAFE_RELEASE_NULL(balls);
    TERN_SAFE_RELEASE_NULL(monsters);
    if (borderLines) {
        for (tern::Ref* ref : *borderLines) static_cast<SegmentShapeContainer*>(ref)->shape = nullptr;
    }
    TERN_SAFE_RELEASE_NULL(borderLines);
    TERN_SAFE_RELEASE_NULL(spareBorderHolders);
    removedSet.reset();
    fieldSet.reset();
    releasePhysics();
    TERN_SAFE_RELEASE_NULL(runner);
}

void MainGameLayer::releasePhysics() {
    if (!space) return;
    // The space frees neither shapes nor bodies: collect them first, as the space must not
    // change while it is being iterated.
    std::vector<cpShape*> shapes;
    std::vector<cpBody*> bodies;
    cpSpaceEachShape(
        space, [](cpShape* shape, void* data) { static_cast<std::vector<cpShape*>*>(data)->push_back(shape); },
        &shapes);
    cpSpaceEachBody(
        space, [](cpBody* body, void* data) { static_cast<std::vector<cpBody*>*>(data)->push_back(body); }, &bodies);
    for (cpShape* shape : shapes) freeShape(shape);
    cpBody* staticBody = cpSpaceGetStaticBody(space);
    for (cpBody* body : bodies) {
        if (body == staticBody) continue;
        cpSpaceRemoveBody(space, body);
        cpBodyFree(body);
    }
    cpSpaceFree(space);
    space = nullptr;
    lineBody = nullptr;
    livePathSegment = nullptr;
    pathSegments.clear();
    pathSegmentCount = 0;
    for (cpShape*& wall : frameWalls) wall = nullptr;
}

void MainGameLayer::freeShape(cpShape* shape) {
    if (!shape) return;
    if (cpSpace* owner = cpShapeGetSpace(shape)) cpSpaceRemoveShape(owner, shape);
    if (borderLinePool.owns(shape))
        borderLinePool.release(shape);
    else
        pathSegmentPool.release(shape);
}

PlayfieldBody* MainGameLayer::bodyRecord(cpBody* body) {
    auto* record = static_cast<PlayfieldBody*>(cpBodyGetUserData(body));
    if (!record) {
        bodyRecords.emplace_back();
        record = &bodyRecords.back();
        cpBodySetUserData(body, record);
    }
    return record;
}

void MainGameLayer::setBodyKind(cpBody* body, BodyKind kind, MainGameLayer* owner) {
    PlayfieldBody* record = bodyRecord(body);
    record->kind = kind;
    record->layer = owner;
}

BodyKind MainGameLayer::bodyKind(const cpBody* body) {
    const auto* record = static_cast<const PlayfieldBody*>(cpBodyGetUserData(body));
    return record ? record->kind : BodyKind::Unset;
}
