// Particle systems: emission, life and the end of emission, sizes and colours over a life,
// blending, one draw call for all particles, and the flower preset.
#include "RenderFixture.h"

using namespace tern;
using render_test::colorNear;

namespace {

/// A plain system; the base class leaves creation to its presets.
class PlainParticles : public ParticleSystem {
public:
    static PlainParticles* create(int total) {
        return createAutoreleased<PlainParticles>(&PlainParticles::initWithTotalParticles, total);
    }
};

class ParticleTest : public render_test::RenderFixture {
protected:
    // The file name is fixed and the cache returns the texture it already holds for a path, so two
    // colours within one test would need two names.
    Texture2D* dot(Color4B color = Color4B(255, 255, 255, 255)) {
        return Director::getInstance()->getTextureCache()->addImage(render_test::writeSolidPng("dot.png", 8, 8, color));
    }
    /// A still emitter at (200, 200): particles stay where they are born.
    PlainParticles* still(int total, float rate, float life) {
        PlainParticles* system = PlainParticles::create(total);
        system->setTexture(dot());
        system->setEmissionRate(rate);
        system->setLife(life);
        system->setSpeed(0);
        system->setStartSize(8);
        system->setEndSize(8);
        system->setPosition(200, 200);
        // The system is only autoreleased; the scene's reference keeps the returned pointer good
        // over later frames, until the system is removed.
        scene->addChild(system);
        return system;
    }
};

TEST_F(ParticleTest, AStoppedEmitterEmitsNoMoreWhileLiveParticlesFinish) {
    PlainParticles* system = still(1000, 100, 1.0f);
    TestDriver::runFrames(30);
    const int live = system->getParticleCount();
    // Thirty frames at 60 a second are half a second: 100 x 0.5 = 50 born, none yet old enough to
    // die.
    EXPECT_NEAR(live, 50, 2);

    system->stopSystem();
    EXPECT_FALSE(system->isActive());
    int previous = live;
    // The youngest live about 60 frames, so 59 fall just short of the last death. An emitter still
    // running would soon show as a rise, since the oldest have half a second left.
    for (int frame = 0; frame < 59; ++frame) {
        TestDriver::runFrames(1);
        ASSERT_LE(system->getParticleCount(), previous) << "frame " << frame << " after the stop";
        previous = system->getParticleCount();
    }
    EXPECT_GT(system->getParticleCount(), 0) << "the youngest are still alive a second later";
    EXPECT_EQ(renderer()->getDrawnBatches(), 1u);
    // That makes 62 frames since the stop, past the one second life of the youngest. With nothing
    // alive there must be no draw call.
    TestDriver::runFrames(3);
    EXPECT_EQ(system->getParticleCount(), 0);
    EXPECT_EQ(renderer()->getDrawnBatches(), 0u);

    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    TestDriver::runFrames(30);
    EXPECT_NEAR(system->getParticleCount(), 50, 2) << "a reset starts emitting again";
}

TEST_F(ParticleTest, EmissionStopsAtTheCapacityAndAtTheEndOfItsDuration) {
    // Ten frames at 1000 a second would give about 166 particles, but 20 fill the system and none
    // dies within five seconds. Being full is not being stopped, so it stays active.
    PlainParticles* full = still(20, 1000, 5.0f);
    TestDriver::runFrames(10);
    EXPECT_EQ(full->getParticleCount(), 20);
    EXPECT_TRUE(full->isActive());

    // 120 a second for 0.25 seconds is 30 particles. The run is twice the duration, and the long
    // life keeps them all in the count.
    PlainParticles* brief = still(1000, 120, 5.0f);
    brief->setDuration(0.25f);
    TestDriver::runFrames(30);
    EXPECT_FALSE(brief->isActive());
    EXPECT_NEAR(brief->getParticleCount(), 30, 2);
}

TEST_F(ParticleTest, AllLiveParticlesAreOneDrawCall) {
    const test_support::FullFrames whole;
    PlainParticles* system = still(300, 6000, 5.0f);
    system->setPosVar(Vec2(100, 100));
    TestDriver::runFrames(5);
    ASSERT_EQ(system->getParticleCount(), 300);
    EXPECT_EQ(renderer()->getDrawnBatches(), 1u);
    // Two triangles to a particle, with no shared corners: 300 x 6 = 1800 vertices.
    EXPECT_EQ(renderer()->getDrawnVertices(), 300u * 6);
}

TEST_F(ParticleTest, SizeAndColourMoveFromStartToEndOverALife) {
    // A hundred births a frame fill the system in the first one, so the particles share one age;
    // the stop after it keeps younger ones out.
    PlainParticles* system = still(100, 6000, 1.0f);
    system->setRandomSeed(7);
    system->setStartSize(10);
    system->setStartSizeVar(4);
    system->setEndSize(30);
    system->setEndSizeVar(0);
    system->setStartColor(Color4F(1, 0, 0, 1));
    system->setStartColorVar(Color4F(0, 0.2f, 0, 0));
    system->setEndColor(Color4F(0, 0, 1, 1));
    system->setEndColorVar(Color4F(0, 0, 0, 0));
    TestDriver::runFrames(1);
    ASSERT_EQ(system->getParticleCount(), 100);
    system->stopSystem();
    bool spread = false;
    for (const auto& p : system->getParticles()) {
        // A start size of 10 give or take 4 lies between 6 and 14. The extra half allows for one
        // frame's growth towards 30, at most 24 / 60 = 0.4.
        EXPECT_GE(p.size, 6 - 0.5f);
        EXPECT_LE(p.size, 14 + 0.5f);
        EXPECT_GE(p.color.g, 0.f);
        EXPECT_LE(p.color.g, 0.21f);
        spread = spread || std::abs(p.size - system->getParticles().front().size) > 0.5f;
    }
    EXPECT_TRUE(spread) << "the variance gives different sizes";

    TestDriver::runFrames(30);
    for (const auto& p : system->getParticles()) {
        // Half way through life a particle that began at 6 is at 18 and one that began at 14 is at
        // 22; the bounds are one wider.
        EXPECT_GT(p.size, 17.f);
        EXPECT_LT(p.size, 23.f);
        EXPECT_NEAR(p.color.r, 0.5f, 0.05f);
        EXPECT_NEAR(p.color.b, 0.5f, 0.05f);
    }

    // With the end size tied to the start size a particle keeps its size.
    PlainParticles* steady = still(10, 6000, 1.0f);
    steady->setStartSize(12);
    steady->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    TestDriver::runFrames(20);
    for (const auto& p : steady->getParticles()) EXPECT_FLOAT_EQ(p.size, 12);
}

TEST_F(ParticleTest, AdditiveBlendingAddsUpWhereParticlesOverlap) {
    for (bool additive : {false, true}) {
        SCOPED_TRACE(additive ? "additive" : "normal");
        PlainParticles* system = still(10, 6000, 5.0f);
        system->setStartColor(Color4F(0.4f, 0, 0, 1));
        system->setEndColor(Color4F(0.4f, 0, 0, 1));
        system->setBlendAdditive(additive);
        EXPECT_EQ(system->isBlendAdditive(), additive);
        EXPECT_EQ(system->getBlendFunc().dst, additive ? GLenum(GL_ONE) : GLenum(GL_ONE_MINUS_SRC_ALPHA));
        TestDriver::runFrames(2);
        ASSERT_EQ(system->getParticleCount(), 10);
        // Ten particles on one spot: 0.4 red each, added up past white, or the top one alone.
        EXPECT_TRUE(colorNear(TestDriver::pixelAt({200, 200}), additive ? 255 : 102, 0, 0));
        // The next pass draws on the same spot, where particles left from this one would add to
        // its pixel.
        system->removeFromParent();
    }
}

TEST_F(ParticleTest, ParticlesStayWhereTheyWereBornWhenTheEmitterMoves) {
    PlainParticles* system = still(50, 60, 5.0f);
    TestDriver::runFrames(10);
    // Stopped before the move, or the next frame could emit at the new place and light the pixel
    // that must stay black.
    system->stopSystem();
    system->setPosition(400, 500);
    TestDriver::runFrames(1);
    EXPECT_GT(system->getParticleCount(), 5);
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({200, 200}), 255, 255, 255)) << "the trail is left behind";
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({400, 500}), 0, 0, 0));
}

TEST_F(ParticleTest, TheFlowerPresetSwirlsWarmPetalsAroundItsEmitter) {
    ParticleFlower* flower = ParticleFlower::create();
    ASSERT_NE(flower, nullptr);
    flower->setTexture(dot());
    flower->setPosition(320, 500);
    scene->addChild(flower);
    TestDriver::runSeconds(1.0f);
    ASSERT_GT(flower->getParticleCount(), 20);
    EXPECT_TRUE(flower->isActive());
    EXPECT_LE(flower->getParticleCount(), flower->getTotalParticles());

    const auto& particles = flower->getParticles();
    int turning = 0;
    for (const auto& p : particles) {
        EXPECT_GE(p.color.r + 0.01f, p.color.b) << "warm: red leads blue";
        // An offset of (1, 0) with a velocity of (0, 1) gives a product of 1, which counts as
        // turning.
        const Vec2 out = p.pos - flower->getPosition();
        // Counter-clockwise about the emitter: the cross product of offset and velocity.
        if (out.x * p.dir.y - out.y * p.dir.x > 0) ++turning;
    }
    EXPECT_GT(turning, static_cast<int>(particles.size()) * 9 / 10);
    EXPECT_EQ(renderer()->getDrawnBatches(), 1u);
}

}  // namespace
