// Our stock "flower" preset: a soft, petal-like burst that rotates around the emitter.
#pragma once
#include "particles/ParticleSystem.h"

namespace tern {

class ParticleFlower : public ParticleSystem {
public:
    static ParticleFlower* create();
    static ParticleFlower* createWithTotalParticles(int count);
    bool init() override { return initWithTotalParticles(250); }
    bool initWithTotalParticles(int count);

private:
    ParticleFlower() = default;
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
};

}  // namespace tern
