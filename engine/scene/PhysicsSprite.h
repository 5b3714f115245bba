// A sprite bound to a Chipmunk body: it draws at the body's position and angle, and setting
// its position moves the body.
#pragma once
#include <string>

#include "scene/Sprite.h"

struct cpBody;

namespace tern {

class PhysicsSprite : public Sprite {
public:
    static PhysicsSprite* create(const std::string& filename);
    static PhysicsSprite* createWithSpriteFrameName(const std::string& frameName);
    static PhysicsSprite* createWithTexture(Texture2D* texture);

    /// The body is not owned.
    void setCPBody(cpBody* body);
    cpBody* getCPBody() const { return body_; }

    const Vec2& getPosition() const override;
    void setPosition(const Vec2& position) override;
    using Node::setPosition;
    /// Body angle (radians, counter-clockwise) shown as rotation (degrees, clockwise).
    float getRotation() const override;
    void setRotation(float degrees) override;
    const Mat4& getNodeToParentTransform() const override;

private:
    cpBody* body_ = nullptr;
    mutable Vec2 bodyPosition_;
};

}  // namespace tern
