#include "scene/PhysicsSprite.h"

#include <cmath>

#include <chipmunk/chipmunk.h>

#include "core/Log.h"
#include "renderer/Texture2D.h"
#include "scene/SpriteFrameCache.h"

namespace tern {

namespace {
constexpr double kRadiansToDegrees = 180.0 / 3.14159265358979323846;

// Static and sleeping bodies keep stale shape bounds until reindexed. A locked space (inside a
// collision call-back) refuses reindexing outright, and its next step refreshes moving shapes anyway.
void reindex(cpBody* body) {
    cpSpace* space = cpBodyGetSpace(body);
    if (space && !cpSpaceIsLocked(space)) cpSpaceReindexShapesForBody(space, body);
}
}  // namespace

PhysicsSprite* PhysicsSprite::create(const std::string& filename) {
    return createAutoreleased<PhysicsSprite>(&PhysicsSprite::initWithFile, filename);
}

PhysicsSprite* PhysicsSprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        log("no sprite frame named %s", frameName.c_str());
        return nullptr;
    }
    return createAutoreleased<PhysicsSprite>(&PhysicsSprite::initWithSpriteFrame, frame);
}

// A null texture makes an empty sprite, which still follows its body (a stand-in for a missing picture).
PhysicsSprite* PhysicsSprite::createWithTexture(Texture2D* texture) {
    const Rect rect =
        texture ? Rect(0, 0, static_cast<float>(texture->getPixelsWide()), static_cast<float>(texture->getPixelsHigh()))
                : Rect();
    return createAutoreleased<PhysicsSprite>(&PhysicsSprite::initWithTexture, texture, rect);
}

void PhysicsSprite::setCPBody(cpBody* body) {
    body_ = body;
    setDirty();
}

const Vec2& PhysicsSprite::getPosition() const {
    if (!body_) return position_;
    const cpVect p = cpBodyGetPosition(body_);
    bodyPosition_ = Vec2(static_cast<float>(p.x), static_cast<float>(p.y));
    return bodyPosition_;
}

void PhysicsSprite::setPosition(const Vec2& position) {
    if (body_) {
        cpBodySetPosition(body_, cpv(position.x, position.y));
        reindex(body_);
    }
    Node::setPosition(position);
}

float PhysicsSprite::getRotation() const {
    if (!body_) return rotation_;
    return static_cast<float>(-cpBodyGetAngle(body_) * kRadiansToDegrees);
}

void PhysicsSprite::setRotation(float degrees) {
    if (body_) {
        cpBodySetAngle(body_, -degrees / kRadiansToDegrees);
        reindex(body_);
    }
    Node::setRotation(degrees);
}

const Mat4& PhysicsSprite::getNodeToParentTransform() const {
    if (!body_) return Node::getNodeToParentTransform();
    // The body moves every step, so the transform is rebuilt from it on every call.
    const cpVect p = cpBodyGetPosition(body_);
    const double angle = cpBodyGetAngle(body_);
    const float c = static_cast<float>(std::cos(angle));
    const float s = static_cast<float>(std::sin(angle));
    const Vec2 anchor = getAnchorPointInPoints();
    const float sx = scaleX_, sy = scaleY_;
    Mat4& t = transform_;
    t = Mat4();
    t.m[0] = c * sx;
    t.m[1] = s * sx;
    t.m[4] = -s * sy;
    t.m[5] = c * sy;
    t.m[12] = static_cast<float>(p.x) - (t.m[0] * anchor.x + t.m[4] * anchor.y);
    t.m[13] = static_cast<float>(p.y) - (t.m[1] * anchor.x + t.m[5] * anchor.y);
    return t;
}

}  // namespace tern
