// A point-emitter particle system in gravity mode, drawn as textured quads in one call.
// Particles already emitted live on after emission stops.
#pragma once
#include <random>
#include <vector>

#include "renderer/QuadCommand.h"
#include "scene/Node.h"
#include "scene/Sprite.h"

namespace tern {

class Texture2D;

// Birth settings such as life, speed, size and colour are read when a particle is emitted, so
// changing them affects later particles only. Gravity and the node's position are read on every
// update and act on live particles too.
class ParticleSystem : public Node {
public:
    // Matched exactly: any other negative duration ends emission on the first update that emits.
    static constexpr float DURATION_INFINITY = -1.f;
    // As the end size, keeps each particle at its own random start size; the end size variance is
    // then ignored.
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.f;

    bool initWithTotalParticles(int count);
    ~ParticleSystem() override;

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    void setBlendAdditive(bool additive);
    bool isBlendAdditive() const { return additive_; }
    // Holds only until the next setTexture with a different texture, or the next setBlendAdditive,
    // which choose the blend again.
    void setBlendFunc(const BlendFunc& b) { blendFunc_ = b; }
    const BlendFunc& getBlendFunc() const { return blendFunc_; }

    void stopSystem();
    void resetSystem();
    bool isActive() const { return active_; }
    int getParticleCount() const { return static_cast<int>(particles_.size()); }
    int getTotalParticles() const { return totalParticles_; }

    // Emitter settings (gravity mode).
    void setDuration(float d) { duration_ = d; }
    float getDuration() const { return duration_; }
    // Particles per second. Zero or less emits nothing and also stops the duration clock. For a
    // steady full system use capacity divided by life: 250 / 4 = 62.5.
    void setEmissionRate(float r) { emissionRate_ = r; }
    float getEmissionRate() const { return emissionRate_; }
    void setLife(float v) { life_ = v; }
    float getLife() const { return life_; }
    void setLifeVar(float v) { lifeVar_ = v; }
    // Degrees counter-clockwise from the x axis, so 90 is straight up.
    void setAngle(float v) { angle_ = v; }
    void setAngleVar(float v) { angleVar_ = v; }
    void setSpeed(float v) { speed_ = v; }
    float getSpeed() const { return speed_; }
    void setSpeedVar(float v) { speedVar_ = v; }
    void setGravity(const Vec2& g) { gravity_ = g; }
    void setRadialAccel(float v) { radialAccel_ = v; }
    void setRadialAccelVar(float v) { radialAccelVar_ = v; }
    void setTangentialAccel(float v) { tangentialAccel_ = v; }
    void setTangentialAccelVar(float v) { tangentialAccelVar_ = v; }
    void setPosVar(const Vec2& v) { posVar_ = v; }
    void setStartSize(float v) { startSize_ = v; }
    float getStartSize() const { return startSize_; }
    void setStartSizeVar(float v) { startSizeVar_ = v; }
    float getStartSizeVar() const { return startSizeVar_; }
    void setEndSize(float v) { endSize_ = v; }
    float getEndSize() const { return endSize_; }
    void setEndSizeVar(float v) { endSizeVar_ = v; }
    float getEndSizeVar() const { return endSizeVar_; }
    void setStartColor(const Color4F& c) { startColor_ = c; }
    void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
    void setEndColor(const Color4F& c) { endColor_ = c; }
    const Color4F& getEndColor() const { return endColor_; }
    void setEndColorVar(const Color4F& c) { endColorVar_ = c; }
    const Color4F& getEndColorVar() const { return endColorVar_; }
    void setStartSpin(float v) { startSpin_ = v; }
    void setEndSpin(float v) { endSpin_ = v; }

    /// Seeds the system's own random source (tests).
    void setRandomSeed(unsigned seed) { rng_.seed(seed); }

    void update(float dt) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;

    /// One live particle: position in the parent's space, velocity, and what changes over its life.
    struct Particle {
        // dir is not a unit vector: it includes the speed, in units per second.
        Vec2 pos, dir;
        Color4F color, deltaColor;
        // The delta values are changes per second, and timeToLive counts down in seconds.
        float size, deltaSize, rotation, deltaRotation, timeToLive, radialAccel, tangentialAccel;
    };
    /// The live particles, oldest first (tests and tools look at them).
    const std::vector<Particle>& getParticles() const { return particles_; }

protected:
    ParticleSystem();
    float random11();
    // Does nothing when the system is already at capacity.
    void addParticle();

    std::vector<Particle> particles_;
    // Rebuilt from particles_ by each draw that has something to show; kept as a member to reuse
    // its storage.
    std::vector<Quad> quads_;
    QuadCommand command_;
    // Holds a reference of its own, released in the destructor. While null, particles still live
    // and move but are not drawn.
    Texture2D* texture_ = nullptr;
    BlendFunc blendFunc_;
    bool additive_ = false;
    bool active_ = true;
    int totalParticles_ = 0;
    // elapsed_ is compared with duration_, while emitCounter_ holds time not yet spent on births.
    // The default rate of 0 means nothing appears until a rate is set.
    float duration_ = DURATION_INFINITY, elapsed_ = 0, emitCounter_ = 0, emissionRate_ = 0;
    float life_ = 1, lifeVar_ = 0, angle_ = 90, angleVar_ = 0, speed_ = 0, speedVar_ = 0;
    Vec2 gravity_, posVar_;
    float radialAccel_ = 0, radialAccelVar_ = 0, tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    // With the default end size of 0, particles shrink to nothing over their lives.
    float startSize_ = 0, startSizeVar_ = 0, endSize_ = 0, endSizeVar_ = 0;
    Color4F startColor_, startColorVar_{0, 0, 0, 0}, endColor_, endColorVar_{0, 0, 0, 0};
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    // The fixed seed gives every new system the same random sequence unless setRandomSeed is
    // called.
    std::minstd_rand rng_{12345};
};

}  // namespace tern
