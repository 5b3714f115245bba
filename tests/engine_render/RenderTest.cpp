// The renderer, textures, sprites, sheets and batches, drawn for real on the headless GL.
#include <cstdio>
#include <fstream>
#include <vector>

#include <chipmunk/chipmunk.h>
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "tern.h"

using namespace tern;

namespace {

// A solid square texture of one colour, straight alpha.
Texture2D* solidTexture(int size, Color4B c, Texture2D::PixelFormat format = Texture2D::PixelFormat::RGBA8888) {
    std::vector<unsigned char> px(static_cast<size_t>(size) * size * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    Texture2D* t = createAutoreleased<Texture2D>(&Texture2D::initWithData, px.data(), size, size, format, true);
    // EXPECT, because GoogleTest's ASSERT macros compile only in functions that return void. The
    // texture is autoreleased, so something such as a sprite has to hold it before the pool is
    // emptied.
    EXPECT_NE(t, nullptr) << "a " << size << " by " << size << " texture";
    return t;
}

class RenderTest : public test_support::RunningScene {};

// The bound is inclusive and leaves room for rounding in the blend: an expected 128 passes from
// 108 to 148.
bool near(Color4B c, int r, int g, int b, int tolerance = 20) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

}  // namespace

TEST_F(RenderTest, SpriteDrawsWhereItsTransformSays) {
    Sprite* sprite = Sprite::createWithTexture(solidTexture(32, Color4B(255, 0, 0, 255)));
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(200, 300);
    sprite->setScale(2.0f);  // 64 x 64 around (200, 300)
    scene->addChild(sprite);
    TestDriver::runFrames(1);
    EXPECT_TRUE(near(TestDriver::pixelAt(Vec2(200, 300)), 255, 0, 0));
    // The scaled quad covers x 168 to 232 and y 268 to 332. This point is just inside a corner,
    // the next four units past the right edge.
    EXPECT_TRUE(near(TestDriver::pixelAt(Vec2(230, 328)), 255, 0, 0));
    EXPECT_TRUE(near(TestDriver::pixelAt(Vec2(236, 300)), 0, 0, 0)) << "outside the scaled quad";

    // Rotation is clockwise: a 10 x 60 bar rotated by 90 lies along x.
    Sprite* bar = Sprite::createWithTexture(solidTexture(64, Color4B(0, 255, 0, 255)), Rect(0, 0, 10, 60));
    bar->setPosition(400, 600);
    bar->setRotation(90);
    scene->addChild(bar);
    TestDriver::runFrames(1);
    // Upright, the bar would cover x 395 to 405 and y 570 to 630; turned, x 370 to 430 and y 595
    // to 605. The first point is lit only after the turn, the second only without it.
    EXPECT_TRUE(near(TestDriver::pixelAt(Vec2(425, 600)), 0, 255, 0));
    EXPECT_TRUE(near(TestDriver::pixelAt(Vec2(400, 625)), 0, 0, 0));
}

TEST_F(RenderTest, OpacityAndColourTintThePremultipliedQuad) {
    Sprite* sprite = Sprite::createWithTexture(solidTexture(32, Color4B(255, 255, 255, 255)));
    sprite->setPosition(100, 100);
    sprite->setColor(Color3B(0, 0, 255));
    sprite->setOpacity(128);
    scene->addChild(sprite);
    TestDriver::runFrames(1);
    // White times the tint is 255 blue, and 128 / 255 of that over black is 128. If opacity scaled
    // alpha alone, the premultiplied blend would add the blue at full strength.
    EXPECT_TRUE(near(TestDriver::pixelAt(Vec2(100, 100)), 0, 0, 128));
}

TEST_F(RenderTest, TexturesPremultiplyAndHonourTheDefaultFormat) {
    Texture2D::PixelFormat saved = Texture2D::getDefaultAlphaPixelFormat();
    // The default is shared state, read when a texture is made: the same image becomes RGBA4444
    // here and the saved format once the default is put back.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    Image image;
    const unsigned char px[16] = {255, 0, 0, 128, 255, 0, 0, 128, 255, 0, 0, 128, 255, 0, 0, 128};
    ASSERT_TRUE(image.initWithRawData(px, 2, 2));
    Texture2D texture;
    ASSERT_TRUE(texture.initWithImage(&image));
    EXPECT_EQ(texture.getPixelFormat(), Texture2D::PixelFormat::RGBA4444);
    EXPECT_TRUE(texture.hasPremultipliedAlpha());
    EXPECT_EQ(texture.getPixelsWide(), 2);
    Texture2D::setDefaultAlphaPixelFormat(saved);
    Texture2D other;
    ASSERT_TRUE(other.initWithImage(&image));
    EXPECT_EQ(other.getPixelFormat(), saved);
}

TEST_F(RenderTest, MissingOrBrokenImagesAreOneLogLineAndNull) {
    LogCapture capture;
    EXPECT_EQ(Director::getInstance()->getTextureCache()->addImage("no_such_image.png"), nullptr);
    EXPECT_EQ(Sprite::create("no_such_image.png"), nullptr);
    const std::string path = std::string(QUILLANE_TEST_BINARY_DIR) + "/broken.png";
    { std::ofstream(path) << "not a png at all"; }
    // The stream closed at the end of its block, so the text is on disk before it is read. This
    // file exists but does not decode, unlike the missing one above.
    EXPECT_EQ(Director::getInstance()->getTextureCache()->addImage(path), nullptr);
    EXPECT_FALSE(capture.lines().empty());
}

TEST_F(RenderTest, AThousandSpritesOfOneTextureAreOneDrawCall) {
    const test_support::FullFrames whole;
    Texture2D* texture = solidTexture(8, Color4B(255, 255, 0, 255));
    for (int i = 0; i < 1000; ++i) {
        Sprite* s = Sprite::createWithTexture(texture);
        const int row = i / 40;  // forty sprites a row
        // The 1000 sprites fill 25 rows of 40, with gaps between them, and the first is centred on
        // (8, 8), the pixel read below.
        s->setPosition(static_cast<float>(i % 40) * 16 + 8, static_cast<float>(row) * 16 + 8);
        scene->addChild(s);
    }
    TestDriver::runFrames(1);
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnBatches(), 1u);
    EXPECT_TRUE(near(TestDriver::pixelAt(Vec2(8, 8)), 255, 255, 0));

    // A sprite of another texture in between splits the run in two places.
    Sprite* odd = Sprite::createWithTexture(solidTexture(8, Color4B(0, 0, 255, 255)));
    scene->addChild(odd);
    // Siblings of equal order are drawn in the order they were added, so the run becomes 1000
    // yellow, one blue, one yellow: three batches from two textures.
    scene->reorderChild(odd, 0);
    Sprite* after = Sprite::createWithTexture(texture);
    scene->addChild(after);
    TestDriver::runFrames(1);
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnBatches(), 3u);
}

TEST_F(RenderTest, CommandsRunInGlobalZOrderThenQueueOrder) {
    std::vector<int> order;
    struct Probe : Node {
        std::vector<int>* order = nullptr;
        int id = 0;
        // A member, because the renderer is given its address and runs func after draw has
        // returned; a local would be gone by then.
        CustomCommand command;
        void draw(Renderer* renderer, const Mat4& transform, uint32_t) override {
            command.init(getGlobalZOrder(), transform);
            command.func = [this] { order->push_back(id); };
            renderer->addCommand(&command);
        }
    };
    const float zs[] = {0, 5, -1, 0, 5};
    std::vector<Probe*> probes;
    for (int i = 0; i < 5; ++i) {
        auto* p = createAutoreleased<Probe>();
        p->order = &order;
        p->id = i;
        p->setGlobalZOrder(zs[i]);
        scene->addChild(p);
    }
    TestDriver::runFrames(1);
    // By z, -1 is probe 2, 0 is probes 0 and 3, and 5 is probes 1 and 4. Equal values keep their
    // queue order, so sorting has to be stable.
    EXPECT_EQ(order, (std::vector<int>{2, 0, 3, 1, 4}));
}

TEST_F(RenderTest, SheetFramesHaveThePlistRectangles) {
    const std::string dir = QUILLANE_TEST_BINARY_DIR;
    {
        std::vector<unsigned char> px(64 * 32 * 4, 255);
        Image image;
        image.initWithRawData(px.data(), 64, 32);
        ASSERT_TRUE(image.saveToPNG(dir + "/fixture_sheet.png"));
    }
    // The temporary stream closes at the end of this statement, so the sheet is complete before
    // the cache opens it. The right frame has a space in its rectangle and neither offset nor
    // sourceSize, which the parser has to accept.
    std::ofstream(dir + "/fixture_sheet.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
 <key>frames</key><dict>
  <key>left</key><dict><key>frame</key><string>{{0,0},{30,32}}</string><key>offset</key><string>{0,0}</string>
   <key>rotated</key><false/><key>sourceSize</key><string>{30,32}</string></dict>
  <key>right</key><dict><key>frame</key><string>{{32, 4},{20,28}}</string><key>rotated</key><false/></dict>
 </dict>
 <key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>fixture_sheet.png</string></dict>
</dict></plist>)";
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile(dir + "/fixture_sheet.plist"));
    SpriteFrame* left = cache->getSpriteFrameByName("left");
    SpriteFrame* right = cache->getSpriteFrameByName("right");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->getRect(), Rect(0, 0, 30, 32));
    EXPECT_EQ(right->getRect(), Rect(32, 4, 20, 28));
    EXPECT_EQ(left->getTexture(), right->getTexture());

    Sprite* sprite = Sprite::createWithSpriteFrameName("left");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(30, 32));
    sprite->setSpriteFrame("right");
    EXPECT_EQ(sprite->getTextureRect(), Rect(32, 4, 20, 28));
    LogCapture capture;
    // An unknown name leaves the sprite as it was. The capture begins just before, so the single
    // line counted comes from this call.
    sprite->setSpriteFrame("nonexistent");
    EXPECT_EQ(sprite->getTextureRect(), Rect(32, 4, 20, 28));
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nonexistent"), nullptr);

    // The XML breaks off inside the dictionary, which has to come back as false.
    std::ofstream(dir + "/broken_sheet.plist") << "<plist><dict><key>frames</key>";
    EXPECT_FALSE(cache->addSpriteFramesWithFile(dir + "/broken_sheet.plist"));
}

TEST_F(RenderTest, BatchNodeDrawsItsSpritesInOneCall) {
    Texture2D* texture = solidTexture(16, Color4B(255, 0, 255, 255));
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 29);
    ASSERT_NE(batch, nullptr);
    scene->addChild(batch);
    // Sprites of another texture drawn between batch children would split a plain run; the
    // batch keeps its sprites together whatever else is on screen.
    for (int i = 0; i < 10; ++i) {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setPosition(20.f + i * 20.f, 500);
        batch->addChild(s);
    }
    batch->setPosition(0, 0);
    TestDriver::runFrames(1);
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnBatches(), 1u);
    EXPECT_TRUE(near(TestDriver::pixelAt(Vec2(200, 500)), 255, 0, 255));
    // Child 3 is centred on 20 + 3 x 20 = 80 and covers 72 to 88. Its neighbours end at 68 and
    // start at 92, so hiding it bares the background there.
    batch->getChildren()[3]->setVisible(false);
    TestDriver::runFrames(1);
    EXPECT_TRUE(near(TestDriver::pixelAt(Vec2(80, 500)), 0, 0, 0));
}

TEST_F(RenderTest, PhysicsSpriteFollowsItsBody) {
    cpSpace* space = cpSpaceNew();
    cpBody* body = cpSpaceAddBody(space, cpBodyNew(1, 1));
    cpBodySetPosition(body, cpv(300, 400));
    cpBodySetAngle(body, 3.14159265358979 / 2);  // counter-clockwise quarter turn
    PhysicsSprite* sprite = PhysicsSprite::createWithTexture(solidTexture(16, Color4B(0, 255, 255, 255)));
    ASSERT_NE(sprite, nullptr);
    sprite->setCPBody(body);
    scene->addChild(sprite);
    // No frame has run since the body was attached, so the position must not depend on a draw to
    // be up to date.
    EXPECT_FLOAT_EQ(sprite->getPosition().x, 300);
    EXPECT_NEAR(sprite->getRotation(), -90, 1e-3) << "shown clockwise";
    TestDriver::runFrames(1);
    EXPECT_TRUE(near(TestDriver::pixelAt(Vec2(300, 400)), 0, 255, 255));

    cpBodySetVelocity(body, cpv(600, 0));
    // 600 units a second for 0.1 seconds is 60 units, from 300 to 360. A new Chipmunk space has no
    // gravity or damping to alter that.
    cpSpaceStep(space, 0.1);
    TestDriver::runFrames(1);
    EXPECT_NEAR(sprite->getPosition().x, 360, 1e-3);
    EXPECT_TRUE(near(TestDriver::pixelAt(Vec2(360, 400)), 0, 255, 255));
    EXPECT_TRUE(near(TestDriver::pixelAt(Vec2(300, 400)), 0, 0, 0));

    // The link works both ways: placing the sprite moves the body.
    sprite->setPosition(Vec2(100, 120));
    EXPECT_DOUBLE_EQ(cpBodyGetPosition(body).x, 100);
    EXPECT_DOUBLE_EQ(cpBodyGetPosition(body).y, 120);
    // The sprite refers to the body, so it leaves the scene first. The body then leaves the space
    // before it is freed, and needs its own cpBodyFree because cpSpaceFree does not free bodies.
    sprite->removeFromParent();
    cpSpaceRemoveBody(space, body);
    cpBodyFree(body);
    cpSpaceFree(space);
}

TEST_F(RenderTest, StoppedEmitterEmitsNoMoreWhileLiveParticlesFinish) {
    ParticleFlower* flower = ParticleFlower::createWithTotalParticles(1000);
    ASSERT_NE(flower, nullptr);
    flower->setTexture(solidTexture(8, Color4B(255, 255, 255, 255)));
    flower->setLife(0.5f);
    // Without variance the particles all live 0.5 seconds, or 30 frames, which the count of zero
    // further down depends on.
    flower->setLifeVar(0);
    flower->setEmissionRate(600);
    flower->setPosition(320, 560);
    scene->addChild(flower);
    // Ten births a frame give about 200 in 20 frames, within the capacity and before the first
    // death.
    TestDriver::runFrames(20);
    const int live = flower->getParticleCount();
    EXPECT_GT(live, 100);
    flower->stopSystem();
    TestDriver::runFrames(1);
    EXPECT_LE(flower->getParticleCount(), live) << "no new particles after the stop";
    EXPECT_GT(flower->getParticleCount(), 0) << "emitted particles live on";
    // This makes 32 frames since the stop, two more than the last particle born can live.
    TestDriver::runFrames(31);
    EXPECT_EQ(flower->getParticleCount(), 0);
    flower->resetSystem();
    TestDriver::runFrames(5);
    EXPECT_GT(flower->getParticleCount(), 0);
}
