// A sprite bound to a Chipmunk body: drawn at the body's position and angle, and moving the
// sprite moves the body, even from inside a collision call-back.
#include <chipmunk/chipmunk.h>

#include <numbers>

#include "RenderFixture.h"

using namespace tern;
using render_test::colorNear;

namespace {

// The tests own everything here by hand: the space with its shapes and bodies, and one reference
// to each sprite made through bind().
class PhysicsSpriteTest : public render_test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        space = cpSpaceNew();
        // 20 by 10, red over blue, so that the turn shows on screen.
        texture = Director::getInstance()->getTextureCache()->addImage(render_test::writePng(
            "bound.png", 20, 10, [](int, int y) { return y < 5 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255); }));
        ASSERT_NE(texture, nullptr);
    }
    void TearDown() override {
        // Sprites hold their bodies unowned: unbind before the space goes.
        for (PhysicsSprite* s : sprites) s->setCPBody(nullptr);
        // Gives back the reference taken in bind(). It has to follow the unbinding, which still
        // uses the sprites.
        for (PhysicsSprite* s : sprites) s->release();
        // Shapes and bodies are gathered first and removed afterwards, because Chipmunk locks the
        // space while it walks over them and allows no removal until the walk ends.
        std::vector<cpShape*> shapes;
        std::vector<cpBody*> bodies;
        cpSpaceEachShape(
            space, [](cpShape* shape, void* out) { static_cast<std::vector<cpShape*>*>(out)->push_back(shape); },
            &shapes);
        cpSpaceEachBody(
            space, [](cpBody* body, void* out) { static_cast<std::vector<cpBody*>*>(out)->push_back(body); }, &bodies);
        // Shapes go before bodies, since a shape points to its body and removing it from the space
        // still touches that body.
        for (cpShape* shape : shapes) {
            cpSpaceRemoveShape(space, shape);
            cpShapeFree(shape);
        }
        for (cpBody* body : bodies) {
            cpSpaceRemoveBody(space, body);
            cpBodyFree(body);
        }
        // Freeing a space does not free what was added to it, hence the loops above.
        cpSpaceFree(space);
        RenderFixture::TearDown();
    }

    // Mass and moment are both 1. A new space has no gravity, so a ball moves only by the velocity
    // a test gives it or by a collision.
    cpBody* addBall(cpVect at, cpFloat radius, cpCollisionType type) {
        cpBody* body = cpSpaceAddBody(space, cpBodyNew(1, 1));
        cpBodySetPosition(body, at);
        cpShape* shape = cpSpaceAddShape(space, cpCircleShapeNew(body, radius, cpvzero));
        cpShapeSetCollisionType(shape, type);
        return body;
    }
    // Retains the sprite so that TearDown can still unbind it, whether or not it was ever added to
    // the scene. A null body is allowed and leaves the sprite unbound.
    PhysicsSprite* bind(cpBody* body, Texture2D* tex) {
        PhysicsSprite* sprite = PhysicsSprite::createWithTexture(tex);
        sprite->retain();
        sprites.push_back(sprite);
        sprite->setCPBody(body);
        return sprite;
    }

    cpSpace* space = nullptr;
    Texture2D* texture = nullptr;
    std::vector<PhysicsSprite*> sprites;
};

TEST_F(PhysicsSpriteTest, DrawsAtTheBodysPositionAndAngle) {
    cpBody* body = addBall(cpv(300, 400), 5, 1);
    // A quarter turn counter-clockwise in the physics is -90 degrees of the engine's clockwise.
    cpBodySetAngle(body, std::numbers::pi / 2);
    PhysicsSprite* sprite = bind(body, texture);
    scene->addChild(sprite);
    EXPECT_EQ(sprite->getPosition(), Vec2(300, 400));
    EXPECT_NEAR(sprite->getRotation(), -90, 1e-4);
    TestDriver::runFrames(1);
    // Turned counter-clockwise the picture's top (red) points left; 10 wide and 20 tall now.
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({297, 400}), 255, 0, 0));
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({303, 400}), 0, 0, 255));
    // Turned, the picture covers 295 to 305 across and 390 to 410 up. This point is just above it,
    // and (308, 400) is just beside it, though it would be inside the unturned 20-wide picture.
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({300, 413}), 0, 0, 0));
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({308, 400}), 0, 0, 0));

    // The body moves on its own; the sprite follows on the next frame without being told.
    cpBodySetVelocity(body, cpv(60, -30));
    cpBodySetAngularVelocity(body, -std::numbers::pi / 2);
    // One step of a whole second makes the sums plain: (300 + 60, 400 - 30) is (360, 370), and the
    // quarter turn is undone by a quarter turn per second the other way.
    cpSpaceStep(space, 1.0);
    EXPECT_EQ(sprite->getPosition(), Vec2(360, 370));
    EXPECT_NEAR(sprite->getRotation(), 0, 1e-3);
    TestDriver::runFrames(1);
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({360, 372}), 255, 0, 0));
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({360, 368}), 0, 0, 255));
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({300, 400}), 0, 0, 0));
}

TEST_F(PhysicsSpriteTest, SettingPositionAndRotationMovesTheBody) {
    cpBody* body = addBall(cpv(0, 0), 5, 1);
    PhysicsSprite* sprite = bind(body, texture);
    sprite->setPosition(50, 60);
    sprite->setRotation(30);
    EXPECT_DOUBLE_EQ(cpBodyGetPosition(body).x, 50);
    EXPECT_DOUBLE_EQ(cpBodyGetPosition(body).y, 60);
    // The engine counts degrees clockwise and Chipmunk radians counter-clockwise, so 30 becomes
    // about -0.5236.
    EXPECT_NEAR(cpBodyGetAngle(body), -30 * std::numbers::pi / 180, 1e-6);
    EXPECT_EQ(sprite->getPosition(), Vec2(50, 60));
    EXPECT_NEAR(sprite->getRotation(), 30, 1e-4);
}

// A step refreshes the index of moving shapes only. A static shape stays findable at its old place
// until it is reindexed, so setting the position has to see to that itself.
TEST_F(PhysicsSpriteTest, MovingAStaticBodysSpriteMovesItsShapeAtOnce) {
    cpBody* body = cpSpaceAddBody(space, cpBodyNewStatic());
    cpSpaceAddShape(space, cpCircleShapeNew(body, 5, cpvzero));
    PhysicsSprite* sprite = bind(body, texture);
    sprite->setPosition(200, 200);
    // With a distance of 0 the query finds a shape only if the point lies within it, so these two
    // queries tell the new place from the old one.
    EXPECT_NE(cpSpacePointQueryNearest(space, cpv(200, 200), 0, CP_SHAPE_FILTER_ALL, nullptr), nullptr)
        << "the static index must know the new place before the next step";
    EXPECT_EQ(cpSpacePointQueryNearest(space, cpv(0, 0), 0, CP_SHAPE_FILTER_ALL, nullptr), nullptr);
}

TEST_F(PhysicsSpriteTest, MovingTheSpriteInsideACollisionCallBackIsSafe) {
    cpBody* a = addBall(cpv(100, 100), 10, 7);
    // The centres are 5 apart and the radii add up to 20, so the balls overlap from the start and
    // the very first step calls the handler.
    addBall(cpv(105, 100), 10, 7);
    PhysicsSprite* sprite = bind(a, texture);
    cpCollisionHandler* handler = cpSpaceAddCollisionHandler(space, 7, 7);
    handler->userData = sprite;
    // Chipmunk takes a plain function pointer, so the lambda can capture nothing and the sprite
    // travels in userData. The space is locked during the call, which rules out reindexing shapes
    // on the spot.
    handler->beginFunc = [](cpArbiter*, cpSpace*, cpDataPointer data) -> cpBool {
        static_cast<PhysicsSprite*>(data)->setPosition(400, 400);
        return cpTrue;
    };
    cpSpaceStep(space, 1.0 / 60);
    // The exact place holds because a step moves bodies before it looks for collisions; the push
    // from the overlap changes velocities and would move the ball only in the next step.
    EXPECT_EQ(sprite->getPosition(), Vec2(400, 400));
}

TEST_F(PhysicsSpriteTest, AnEmptyBoundSpriteStillFollowsItsBody) {
    cpBody* body = addBall(cpv(10, 20), 5, 1);
    // Without a texture there is nothing to draw, yet visiting the sprite must still take over the
    // body's place.
    PhysicsSprite* sprite = bind(body, nullptr);
    scene->addChild(sprite);
    cpBodySetPosition(body, cpv(30, 40));
    TestDriver::runFrames(1);
    EXPECT_EQ(sprite->getPosition(), Vec2(30, 40));
    // Element 12 is the x translation. It is exactly the body's 30 because an empty sprite has no
    // size for the anchor to shift it by.
    EXPECT_EQ(sprite->getModelViewTransform().m[12], 30);
    EXPECT_EQ(renderer()->getDrawnBatches(), 0u);
}

TEST_F(PhysicsSpriteTest, UnboundItIsAPlainSprite) {
    // Goes through bind() with no body, so that TearDown releases this sprite like the others;
    // position and rotation must then be kept by the sprite itself.
    PhysicsSprite* sprite = bind(nullptr, texture);
    sprite->setPosition(120, 130);
    sprite->setRotation(90);
    scene->addChild(sprite);
    TestDriver::runFrames(1);
    EXPECT_EQ(sprite->getPosition(), Vec2(120, 130));
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({122, 130}), 255, 0, 0)) << "turned clockwise: the top points right";
}

}  // namespace
