// Opaque drawing: which textures count as opaque, opaque draws skipping blending while the
// picture stays the painter's order, nothing moved across a command that changes GL state, and
// pictures decoded ahead of need.
#include <chrono>
#include <memory>
#include <thread>

#include "RenderFixture.h"

using namespace tern;
using render_test::colorNear;

namespace {

class OpaqueDrawTest : public render_test::RenderFixture {
protected:
    TextureCache* cache() const { return Director::getInstance()->getTextureCache(); }

    /// A sprite of one colour, its bottom left corner at (x, y) in design units.
    Sprite* addBlock(const std::string& name, Color4B color, float x, float y, int w, int h, int z = 0) {
        Sprite* sprite = Sprite::create(render_test::writeSolidPng(name, w, h, color));
        EXPECT_NE(sprite, nullptr) << name;
        if (!sprite) return nullptr;
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(x, y);
        scene->addChild(sprite, z);
        return sprite;
    }

    std::vector<uint8_t> frame() {
        TestDriver::runFrames(1);
        int w = 0, h = 0;
        return TestDriver::readFramebuffer(&w, &h);
    }

    /// The framebuffer drawn the ordinary way and for reference must agree to the byte.
    void expectSameAsPaintersOrder() {
        const std::vector<uint8_t> ordinary = frame();
        renderer()->setReferenceDrawing(true);
        const std::vector<uint8_t> reference = frame();
        renderer()->setReferenceDrawing(false);
        EXPECT_EQ(ordinary, reference);
    }
};

TEST_F(OpaqueDrawTest, ATextureIsOpaqueOnlyWhenEveryStoredPixelHasFullAlpha) {
    struct Case {
        const char* name;
        Texture2D::PixelFormat format;
        uint8_t oddAlpha;  // alpha of one pixel; every other pixel is 255
        bool opaque;
    };
    const Case cases[] = {
        {"8888 all full", Texture2D::PixelFormat::RGBA8888, 255, true},
        {"8888 one pixel 254", Texture2D::PixelFormat::RGBA8888, 254, false},
        // Four bits of alpha: 250 is stored as 15 of 15, 240 as 14.
        {"4444 one pixel 250", Texture2D::PixelFormat::RGBA4444, 250, true},
        {"4444 one pixel 240", Texture2D::PixelFormat::RGBA4444, 240, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> rgba(8 * 8 * 4, 200);
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        rgba[4 * 27 + 3] = c.oddAlpha;
        Texture2D texture;
        ASSERT_TRUE(texture.initWithData(rgba.data(), 8, 8, c.format, true));
        EXPECT_EQ(texture.isOpaque(), c.opaque);
    }
}

TEST_F(OpaqueDrawTest, OpaqueDrawsSkipBlendingAndThePictureIsThePaintersOrder) {
    // Nothing is drawn by depth, and any depth or stencil buffer would slow a software rasteriser.
    GLint depthBits = -1, stencilBits = -1;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_EQ(depthBits, 0);
    EXPECT_EQ(stencilBits, 0);

    // Red ground, half-transparent green over its middle, blue over part of the green.
    addBlock("red.png", Color4B(255, 0, 0, 255), 0, 0, 200, 200);
    addBlock("green.png", Color4B(0, 255, 0, 128), 50, 50, 100, 100);
    Sprite* blue = addBlock("blue.png", Color4B(0, 0, 255, 255), 100, 100, 80, 80);
    ASSERT_NE(blue, nullptr);
    frame();
    EXPECT_EQ(renderer()->getOpaqueDraws(), 2u);
    EXPECT_TRUE(colorNear(TestDriver::pixelAt(Vec2(20, 20)), 255, 0, 0));
    EXPECT_TRUE(colorNear(TestDriver::pixelAt(Vec2(70, 70)), 127, 128, 0));
    EXPECT_TRUE(colorNear(TestDriver::pixelAt(Vec2(120, 120)), 0, 0, 255));
    EXPECT_TRUE(colorNear(TestDriver::pixelAt(Vec2(170, 170)), 0, 0, 255));
    expectSameAsPaintersOrder();

    // Faded, the blue block shows what is under it and is no longer drawn as opaque.
    blue->setOpacity(128);
    frame();
    EXPECT_EQ(renderer()->getOpaqueDraws(), 1u);
    EXPECT_TRUE(colorNear(TestDriver::pixelAt(Vec2(170, 170)), 127, 0, 128));
    expectSameAsPaintersOrder();

    // An additive blend adds to what is under it even from an opaque texture.
    blue->setOpacity(255);
    blue->setBlendFunc(BlendFunc::ADDITIVE);
    frame();
    EXPECT_EQ(renderer()->getOpaqueDraws(), 1u);
    EXPECT_TRUE(colorNear(TestDriver::pixelAt(Vec2(170, 170)), 255, 0, 255));
    expectSameAsPaintersOrder();
}

/// Clips everything queued after it to the left half of the block area, as a scroll view does.
class ClipNode : public Node {
public:
    static ClipNode* create() { return createAutoreleased<ClipNode>(); }
    bool clipping = true;
    void draw(Renderer* renderer, const Mat4&, uint32_t) override {
        command_.init(getGlobalZOrder());
        command_.func = [this] {
            if (!clipping) return;
            GLView* view = Director::getInstance()->getOpenGLView();
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, static_cast<GLsizei>(100 * view->getScaleX()), static_cast<GLsizei>(2000));
        };
        command_.setChangesState(true);
        renderer->addCommand(&command_);
    }

private:
    CustomCommand command_;
};

TEST_F(OpaqueDrawTest, OnlyQuadsWithOneTexelPerPixelSkipFiltering) {
    // A picture with detail in every texel, so that filtering shows wherever it weighs anything in.
    const std::string file = render_test::writePng("checker.png", 33, 20, [](int x, int y) {
        return Color4B(static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 12), (x + y) % 2 ? 255 : 0, 200);
    });
    struct Case {
        const char* name;
        Vec2 position;  // of the bottom left corner
        float scale, rotation;
        Color3B tint;
        bool nearest;
    };
    const Case cases[] = {
        {"whole pixels", Vec2(40, 30), 1.f, 0.f, Color3B::WHITE, true},
        {"whole pixels, tinted", Vec2(40, 30), 1.f, 0.f, Color3B(200, 100, 50), true},
        {"mirrored by a negative scale", Vec2(80, 30), -1.f, 0.f, Color3B::WHITE, true},
        {"half a pixel off", Vec2(40.5f, 30), 1.f, 0.f, Color3B::WHITE, false},
        {"a quarter pixel off", Vec2(40, 30.25f), 1.f, 0.f, Color3B::WHITE, false},
        {"twice the size", Vec2(40, 30), 2.f, 0.f, Color3B::WHITE, false},
        {"a little larger", Vec2(40, 30), 1.03f, 0.f, Color3B::WHITE, false},
        {"turned a quarter", Vec2(40, 30), 1.f, 90.f, Color3B::WHITE, false},
        {"turned slightly", Vec2(40, 30), 1.f, 3.f, Color3B::WHITE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        Sprite* sprite = Sprite::create(file);
        ASSERT_NE(sprite, nullptr);
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(c.position);
        sprite->setScale(c.scale);
        sprite->setRotation(c.rotation);
        sprite->setColor(c.tint);
        scene->addChild(sprite);
        frame();
        EXPECT_EQ(renderer()->getNearestDraws(), c.nearest ? 1u : 0u);
        expectSameAsPaintersOrder();
    }
    // A texture that samples its nearest texel anyway needs no switching.
    scene->removeAllChildren();
    Sprite* sprite = Sprite::create(file);
    ASSERT_NE(sprite, nullptr);
    sprite->getTexture()->setTexParameters(GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(40, 30);
    scene->addChild(sprite);
    frame();
    EXPECT_EQ(renderer()->getNearestDraws(), 0u);
    sprite->getTexture()->setAntiAliasTexParameters();
}

TEST_F(OpaqueDrawTest, NothingIsMovedAcrossACommandThatChangesState) {
    addBlock("under.png", Color4B(255, 0, 0, 255), 0, 0, 200, 200, 0);
    auto* clip = ClipNode::create();
    scene->addChild(clip, 1);
    addBlock("over.png", Color4B(0, 0, 255, 255), 0, 0, 200, 200, 2);
    frame();
    glDisable(GL_SCISSOR_TEST);
    // The blue block is clipped to the left half; drawn ahead of the clip it would cover all.
    EXPECT_TRUE(colorNear(TestDriver::pixelAt(Vec2(50, 100)), 0, 0, 255));
    EXPECT_TRUE(colorNear(TestDriver::pixelAt(Vec2(150, 100)), 255, 0, 0));
}

TEST_F(OpaqueDrawTest, PreloadedPicturesBecomeTexturesWithoutBeingDecodedAgain) {
    const std::string a = render_test::writeSolidPng("pre_a.png", 16, 16, Color4B(10, 20, 30, 255));
    const std::string b = render_test::writeSolidPng("pre_b.png", 8, 4, Color4B(1, 2, 3, 100));
    cache()->preload({a, b, a, render_test::dataPath("pre_missing.png")});
    // Asked for before any frame ran: the texture is made from the preloaded picture.
    Texture2D* early = cache()->addImage(a);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->getPixelsWide(), 16);
    EXPECT_TRUE(early->isOpaque());

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (cache()->pendingPreloads() > 0 && std::chrono::steady_clock::now() < deadline) {
        cache()->uploadPreloaded(1.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(cache()->pendingPreloads(), 0u);
    Texture2D* later = cache()->getTextureForKey(b);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->getPixelsHigh(), 4);
    EXPECT_FALSE(later->isOpaque());
    EXPECT_EQ(cache()->addImage(b), later);
    EXPECT_EQ(cache()->addImage(a), early);

    // A picture that cannot be read is said once, when it is asked for.
    LogCapture log;
    EXPECT_EQ(cache()->addImage(render_test::dataPath("pre_missing.png")), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(OpaqueDrawTest, ClearingTheCacheDropsWhatIsStillBeingPreloaded) {
    std::vector<std::string> files;
    files.reserve(20);
    for (int i = 0; i < 20; ++i)
        files.push_back(
            render_test::writeSolidPng("drop_" + std::to_string(i) + ".png", 64, 64, Color4B(5, 5, 5, 255)));
    cache()->preload(files);
    cache()->removeAllTextures();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cache()->uploadPreloaded(1.0);
    EXPECT_EQ(cache()->size(), 0u);
    EXPECT_EQ(cache()->pendingPreloads(), 0u);
}

}  // namespace
