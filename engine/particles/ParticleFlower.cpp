#include "particles/ParticleFlower.h"

namespace tern {

ParticleFlower* ParticleFlower::create() { return createWithTotalParticles(250); }

ParticleFlower* ParticleFlower::createWithTotalParticles(int count) {
    return createAutoreleased<ParticleFlower>(&ParticleFlower::initWithTotalParticles, count);
}

bool ParticleFlower::initWithTotalParticles(int count) {
    if (!ParticleSystem::initWithTotalParticles(count)) return false;
    // Petals thrown out in every direction, pulled back and swung around the centre, so the
    // cloud keeps a round, blossom-like outline while it drifts.
    setDuration(DURATION_INFINITY);
    setGravity(Vec2(0, 0));
    setSpeed(80);
    setSpeedVar(10);
    setRadialAccel(-60);
    setRadialAccelVar(0);
    setTangentialAccel(15);
    setTangentialAccelVar(0);
    setAngle(90);
    setAngleVar(360);
    setPosVar(Vec2(0, 0));
    setLife(4);
    setLifeVar(1);
    setStartSize(30);
    setStartSizeVar(10);
    setEndSize(START_SIZE_EQUAL_TO_END_SIZE);
    // Born white to warm white: tinted towards a mid grey by the end of their life, as trails are,
    // they still read as glints; a coloured start turns to brown on the way.
    setStartColor(Color4F(1.0f, 1.0f, 0.85f, 1.0f));
    setStartColorVar(Color4F(0.0f, 0.05f, 0.15f, 0.2f));
    setEndColor(Color4F(1.0f, 0.45f, 0.6f, 0.0f));
    setEndColorVar(Color4F(0, 0, 0, 0));
    setStartSpin(0);
    setEndSpin(180);
    setEmissionRate(getTotalParticles() / getLife());
    setBlendAdditive(true);
    return true;
}

}  // namespace tern
