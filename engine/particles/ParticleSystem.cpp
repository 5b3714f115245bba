/*
 * Emits, moves and draws short-lived particles. Each update first turns elapsed time into births
 * through addParticle, which fixes a particle's random values and its rates of change, then ages
 * and moves the live ones and drops the dead. Positions are kept in the parent's space, so draw
 * cancels the node's own transform before building one quad per particle. Both vectors are bounded
 * by the capacity set in initWithTotalParticles, which must run before anything else.
 */
#include "particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace tern {

namespace {
constexpr float kDegreesToRadians = 3.14159265358979f / 180.f;

// Colours can leave 0 to 1 through variance, and a cast of such a value to uint8_t would not give
// a usable channel.
float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }
}  // namespace

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() { TERN_SAFE_RELEASE(texture_); }

bool ParticleSystem::initWithTotalParticles(int count) {
    if (!Node::init()) return false;
    // A count of zero or less becomes 1, so the capacity is always positive.
    totalParticles_ = count > 0 ? count : 1;
    particles_.reserve(static_cast<size_t>(totalParticles_));
    quads_.reserve(static_cast<size_t>(totalParticles_));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setGLProgram(GLProgramCache::getInstance()->getGLProgram(GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR));
    blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
    scheduleUpdate();
    return true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    // Retaining the new texture before releasing the old one keeps it alive even if the old one
    // held the last reference to it.
    TERN_SAFE_RETAIN(texture);
    TERN_SAFE_RELEASE(texture_);
    texture_ = texture;
    // The blend function depends on whether the texture has premultiplied alpha, so it is worked
    // out again here; this replaces anything given to setBlendFunc.
    setBlendAdditive(additive_);
}

void ParticleSystem::setBlendAdditive(bool additive) {
    additive_ = additive;
    // Without a texture, premultiplied alpha is assumed until setTexture decides again.
    const bool pre = !texture_ || texture_->hasPremultipliedAlpha();
    if (additive)
        blendFunc_ = pre ? BlendFunc{GL_ONE, GL_ONE} : BlendFunc::ADDITIVE;
    else
        blendFunc_ = pre ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

// Ends emission only: update goes on moving and ageing the live particles until they expire.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

// Restarts emission and its clock without clearing live particles, which still count towards the
// capacity.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
}

// Scales every variance: a base of 4 with a variance of 1 gives values from 3 to 5. Each call
// advances the generator, so adding or reordering calls changes what a given seed produces.
float ParticleSystem::random11() {
    std::uniform_real_distribution<float> d(-1.f, 1.f);
    return d(rng_);
}

void ParticleSystem::addParticle() {
    if (static_cast<int>(particles_.size()) >= totalParticles_) return;
    Particle p{};
    p.timeToLive = std::max(0.f, life_ + lifeVar_ * random11());
    // Particles live in the parent's space once emitted, so a moving emitter leaves a trail.
    p.pos = getPosition() + Vec2(posVar_.x * random11(), posVar_.y * random11());
    Color4F start(
        clamp01(startColor_.r + startColorVar_.r * random11()), clamp01(startColor_.g + startColorVar_.g * random11()),
        clamp01(startColor_.b + startColorVar_.b * random11()), clamp01(startColor_.a + startColorVar_.a * random11()));
    Color4F end(clamp01(endColor_.r + endColorVar_.r * random11()), clamp01(endColor_.g + endColorVar_.g * random11()),
                clamp01(endColor_.b + endColorVar_.b * random11()), clamp01(endColor_.a + endColorVar_.a * random11()));
    p.color = start;
    // Turns a total change into a change per second: alpha going from 1 to 0 over 4 seconds gets
    // -0.25. A zero lifetime gives 0 here instead of dividing by zero.
    const float inv = p.timeToLive > 0 ? 1.f / p.timeToLive : 0.f;
    p.deltaColor =
        Color4F((end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv, (end.a - start.a) * inv);
    const float startSize = std::max(0.f, startSize_ + startSizeVar_ * random11());
    p.size = startSize;
    // The exact float comparison works because the marker is stored unchanged; real end sizes are
    // clamped to 0 or more below.
    if (endSize_ == START_SIZE_EQUAL_TO_END_SIZE) {
        p.deltaSize = 0;
    } else {
        const float endSize = std::max(0.f, endSize_ + endSizeVar_ * random11());
        p.deltaSize = (endSize - startSize) * inv;
    }
    const float startSpin = startSpin_ + startSpinVar_ * random11();
    const float endSpin = endSpin_ + endSpinVar_ * random11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inv;
    const float a = (angle_ + angleVar_ * random11()) * kDegreesToRadians;
    const float speed = speed_ + speedVar_ * random11();
    p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
    p.radialAccel = radialAccel_ + radialAccelVar_ * random11();
    p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * random11();
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (active_ && emissionRate_ > 0) {
        // Seconds between two births, not births per second.
        const float rate = 1.f / emissionRate_;
        // Time is not saved up while the system is full, so a freed slot does not set off a burst
        // of overdue births.
        if (static_cast<int>(particles_.size()) < totalParticles_) emitCounter_ += dt;
        // At 10 particles a second the interval is 0.1, so a dt of 0.25 emits two and carries
        // about 0.05 over to the next update.
        while (static_cast<int>(particles_.size()) < totalParticles_ && emitCounter_ > rate) {
            addParticle();
            emitCounter_ -= rate;
        }
        elapsed_ += dt;
        if (duration_ != DURATION_INFINITY && duration_ < elapsed_) stopSystem();
    }
    const Vec2 centre = getPosition();
    size_t alive = 0;
    // Survivors are copied down over the dead ones, so their order is kept and no second buffer is
    // needed. alive never passes i, so no unread particle is overwritten.
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) continue;
        Vec2 radial;
        const Vec2 offset = p.pos - centre;
        // A particle exactly on the emitter has no direction from it; skipping the division avoids
        // NaN, which would then spread into its velocity and position.
        if (offset.x != 0 || offset.y != 0) radial = offset / offset.length();
        // The radial direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1). A
        // negative radial acceleration pulls towards the emitter.
        const Vec2 tangential(-radial.y, radial.x);
        const Vec2 accel = gravity_ + radial * p.radialAccel + tangential * p.tangentialAccel;
        // Velocity changes before position, so this step's acceleration already affects this
        // step's movement.
        p.dir += accel * dt;
        p.pos += p.dir * dt;
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        particles_[alive++] = p;
    }
    particles_.resize(alive);
}

void ParticleSystem::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!texture_ || !glProgram_ || particles_.empty()) return;
    // Particle positions are in the parent's space; undo this node's own transform.
    const Mat4 parentTransform = transform * getNodeToParentTransform().inverse();
    const bool pre = texture_->hasPremultipliedAlpha();
    const float opacity = getDisplayedOpacity() / 255.f;
    quads_.resize(particles_.size());
    for (size_t i = 0; i < particles_.size(); ++i) {
        const Particle& p = particles_[i];
        const float h = p.size * 0.5f;
        // The minus sign makes positive rotation clockwise with y up.
        const float rad = -p.rotation * kDegreesToRadians;
        const float c = std::cos(rad) * h, s = std::sin(rad) * h;
        // Order is bottom left, bottom right, top left, top right, and must match uv and verts
        // below. With no rotation and size 10 the first corner is (-5, -5).
        const Vec2 corners[4] = {Vec2(-c + s, -s - c), Vec2(c + s, s - c), Vec2(-c - s, -s + c), Vec2(c - s, s + c)};
        const float a = clamp01(p.color.a) * opacity;
        // Premultiplied textures need the vertex colour scaled by alpha too: full red at alpha 0.5
        // is written as 127, otherwise as 255.
        const float m = pre ? a : 1.f;
        const auto r = static_cast<uint8_t>(clamp01(p.color.r) * m * 255.f);
        const auto g = static_cast<uint8_t>(clamp01(p.color.g) * m * 255.f);
        const auto b = static_cast<uint8_t>(clamp01(p.color.b) * m * 255.f);
        const auto al = static_cast<uint8_t>(a * 255.f);
        const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        QuadVertex* verts[4] = {&quads_[i].bl, &quads_[i].br, &quads_[i].tl, &quads_[i].tr};
        for (int k = 0; k < 4; ++k) {
            const Vec2 w = parentTransform.transformPoint(p.pos + corners[k]);
            *verts[k] = QuadVertex{w.x, w.y, r, g, b, al, uv[k][0], uv[k][1]};
        }
    }
    // The command is given a pointer into quads_, a member that outlives this call.
    command_.init(globalZOrder_, texture_->getName(), glProgram_, blendFunc_, quads_.data(), quads_.size());
    renderer->addCommand(&command_);
}

}  // namespace tern
