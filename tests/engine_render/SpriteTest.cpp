// Sprites on screen: where their transform puts them, which way up, in what colour, and what
// an empty or missing picture does.
#include "RenderFixture.h"

using namespace tern;
using render_test::colorNear;

namespace {

class SpriteTest : public render_test::RenderFixture {
protected:
    // 40 by 20, red over blue: the top half of the picture is red, so a flip or a wrong turn shows.
    Texture2D* redOverBlue() {
        const std::string path = render_test::writePng("red_over_blue.png", 40, 20, [](int, int y) {
            return y < 10 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255);
        });
        // Loads through the texture cache, which keeps the texture, so callers do not release it.
        return Director::getInstance()->getTextureCache()->addImage(path);
    }
};

// One transform and the screen points to read after drawing it. Points have y upwards, unlike the
// rows of the PNG, and rotation is in degrees, clockwise.
struct PlacementCase {
    const char* name;
    Vec2 parentPosition;
    Vec2 position;
    Vec2 anchor;
    float rotation;
    float scale;
    std::vector<Vec2> red, blue, empty;
};

TEST_F(SpriteTest, DrawsWhereItsTransformPutsItTheRightWayUp) {
    Texture2D* texture = redOverBlue();
    ASSERT_NE(texture, nullptr);
    // The points lie just inside and outside the expected edges. Centred, the 40 by 20 picture
    // covers x 80..120, y 90..110, red from y 100 up. Turned by 90 it covers x 90..110, y 80..120,
    // red from x 100 rightwards. In the moved parent its centre is (300, 500), so (100, 500) would
    // light up if the parent's position were ignored.
    const PlacementCase cases[] = {
        {"centred",
         {0, 0},
         {100, 100},
         {0.5f, 0.5f},
         0,
         1,
         {{85, 105}, {115, 109}},
         {{85, 95}, {115, 91}},
         {{125, 100}, {100, 115}, {75, 100}, {100, 85}}},
        {"quarter turn clockwise: the top goes right",
         {0, 0},
         {100, 100},
         {0.5f, 0.5f},
         90,
         1,
         {{105, 118}, {109, 82}},
         {{95, 118}, {91, 82}},
         {{115, 100}, {85, 100}, {100, 125}}},
        {"doubled",
         {0, 0},
         {100, 100},
         {0.5f, 0.5f},
         0,
         2,
         {{62, 118}, {138, 102}},
         {{62, 82}, {138, 98}},
         {{145, 100}, {100, 125}}},
        {"anchored at its corner",
         {0, 0},
         {300, 300},
         {0, 0},
         0,
         1,
         {{301, 319}, {339, 311}},
         {{301, 301}, {339, 309}},
         {{299, 305}, {305, 299}, {341, 305}, {305, 321}}},
        {"inside a moved parent",
         {200, 0},
         {100, 500},
         {0.5f, 0.5f},
         0,
         1,
         {{282, 508}, {318, 501}},
         {{282, 492}, {318, 499}},
         {{100, 500}, {278, 500}, {322, 500}}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        parent->setPosition(c.parentPosition);
        Sprite* sprite = Sprite::createWithTexture(texture);
        ASSERT_NE(sprite, nullptr);
        sprite->setAnchorPoint(c.anchor);
        sprite->setPosition(c.position);
        sprite->setRotation(c.rotation);
        sprite->setScale(c.scale);
        parent->addChild(sprite);
        scene->addChild(parent);
        TestDriver::runFrames(1);
        for (const Vec2& p : c.red) EXPECT_TRUE(colorNear(TestDriver::pixelAt(p), 255, 0, 0)) << p.x << "," << p.y;
        for (const Vec2& p : c.blue) EXPECT_TRUE(colorNear(TestDriver::pixelAt(p), 0, 0, 255)) << p.x << "," << p.y;
        for (const Vec2& p : c.empty) EXPECT_TRUE(colorNear(TestDriver::pixelAt(p), 0, 0, 0)) << p.x << "," << p.y;
        // Each case must be drawn alone: the centred sprite, if left in the scene, would cover
        // (115, 100), which the quarter turn expects to be empty.
        parent->removeFromParent();
    }
}

TEST_F(SpriteTest, ATextureRectShowsOnlyThatPartOfThePicture) {
    // The top-left 20 by 10 of the picture is all red.
    Sprite* sprite = Sprite::createWithTexture(redOverBlue(), Rect(0, 0, 20, 10));
    sprite->setPosition(200, 200);
    scene->addChild(sprite);
    TestDriver::runFrames(1);
    // The sprite covers x 190..210, y 195..205. This point is in its lower half, which would be
    // blue if the whole picture were squeezed into the rectangle.
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({192, 196}), 255, 0, 0));
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({208, 204}), 255, 0, 0));
    // Just above the sprite, but within the 40 by 20 area that the full picture would cover.
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({200, 208}), 0, 0, 0));
}

TEST_F(SpriteTest, StraightAlphaTexturesKeepTheirVertexColourUnscaled) {
    std::vector<unsigned char> white(8 * 8 * 4, 255);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(white.data(), 8, 8, Texture2D::PixelFormat::RGBA8888, false));
    Sprite* sprite = Sprite::createWithTexture(texture);
    // Gives up the reference from new. This has to come after the sprite is made, as the sprite
    // then keeps the texture alive.
    texture->release();
    sprite->setOpacity(100);
    sprite->setPosition(60, 60);
    scene->addChild(sprite);
    TestDriver::runFrames(1);
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    // The blend function multiplies by alpha itself, so the colour stays 255 and only the alpha
    // carries the opacity. White then gives 255 * 100 / 255 = 100 over black; scaling the vertex
    // colour as well would darken it to about 39.
    EXPECT_EQ(sprite->getQuad().bl.r, 255);
    EXPECT_EQ(sprite->getQuad().bl.a, 100);
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({60, 60}), 100, 100, 100));
}

TEST_F(SpriteTest, AnEmptySpriteTakesPartInTheSceneButDrawsNothing) {
    // The cast gives both list elements the type Sprite*, without which the list's type could not
    // be deduced.
    for (Sprite* sprite :
         {Sprite::createWithTexture(nullptr), static_cast<Sprite*>(PhysicsSprite::createWithTexture(nullptr))}) {
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getTexture(), nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
        sprite->setPosition(100, 100);
        scene->addChild(sprite);
    }
    TestDriver::runFrames(1);
    // Both sprites are in the scene and visited, yet neither may cause a draw call.
    EXPECT_EQ(renderer()->getDrawnBatches(), 0u);
}

}  // namespace
