// Textures and images: premultiplied alpha, the default pixel format and its dither, wrap modes
// that stay complete under ES 2.0, and the cache's handling of names and bad files.
#include <cmath>

#include "RenderFixture.h"

using namespace tern;
using render_test::colorNear;

namespace {

class TextureTest : public render_test::RenderFixture {
protected:
    TextureCache* cache() { return Director::getInstance()->getTextureCache(); }

    GLint wrapOf(Texture2D* texture, GLenum which) {
        GL::bindTexture2D(texture->getName());
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, which, &value);
        return value;
    }
};

TEST_F(TextureTest, LoadingPremultipliesAlpha) {
    const std::string path = render_test::writeSolidPng("half_white.png", 8, 8, Color4B(255, 255, 255, 128));
    Sprite* sprite = Sprite::create(path);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getTexture()->hasPremultipliedAlpha());
    sprite->setPosition(40, 40);
    scene->addChild(sprite);
    TestDriver::runFrames(1);
    // Half-covered white over black is mid grey only if the colour was scaled by its alpha once.
    EXPECT_TRUE(colorNear(TestDriver::pixelAt({40, 40}), 128, 128, 128));
}

TEST_F(TextureTest, TheDefaultPixelFormatIsHonoured) {
    const std::string a = render_test::writeSolidPng("format_a.png", 8, 8, Color4B(200, 100, 50, 255));
    const std::string b = render_test::writeSolidPng("format_b.png", 8, 8, Color4B(200, 100, 50, 255));
    EXPECT_EQ(cache()->addImage(a)->getPixelFormat(), Texture2D::PixelFormat::RGBA8888);
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    Texture2D* reduced = cache()->addImage(b);
    EXPECT_EQ(reduced->getPixelFormat(), Texture2D::PixelFormat::RGBA4444);
    EXPECT_TRUE(reduced->hasPremultipliedAlpha());

    // Four bits a channel really reach the screen: 200 is no multiple of 17, so the drawn
    // pixels are 187 or 204, never 200.
    Sprite* sprite = Sprite::createWithTexture(reduced);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    TestDriver::runFrames(1);
    for (int x = 100; x < 108; ++x) {
        const Color4B p = TestDriver::pixelAt({x + 0.5f, 103.5f});
        EXPECT_EQ(p.r % 17, 0) << int(p.r);
        EXPECT_NEAR(p.r, 200, 17);
    }
}

TEST_F(TextureTest, ReducedGradientsAreDitheredInsteadOfBanded) {
    // A slow ramp: 128 pixels climbing 34 levels, four bands of 4-bit grey without a dither.
    const int w = 128, h = 16;
    auto level = [](int x) { return 100 + x * 34 / 128; };
    const std::string path = render_test::writePng("ramp.png", w, h, [&](int x, int) {
        const auto v = static_cast<uint8_t>(level(x));
        return Color4B(v, v, v, 255);
    });
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    Sprite* sprite = Sprite::create(path);
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(0, 200);
    scene->addChild(sprite);
    TestDriver::runFrames(1);

    // Averaged over 4 by 4 blocks the dithered ramp follows the original closely; plain
    // rounding would miss by up to half a step (8.5) across each band.
    double worst = 0;
    for (int bx = 0; bx < w; bx += 4) {
        double sum = 0, want = 0;
        for (int y = 0; y < 4; ++y) {
            for (int x = bx; x < bx + 4; ++x) {
                sum += TestDriver::pixelAt({x + 0.5f, 200 + 4 + y + 0.5f}).r;
                want += level(x);
            }
        }
        worst = std::max(worst, std::fabs(sum - want) / 16);
    }
    EXPECT_LT(worst, 4.0);
}

TEST_F(TextureTest, ReducedFlatColourIsFlatOnScreen) {
    // A pastel no 4-bit value matches: a dither would show as grain, plain rounding as one colour.
    const std::string path = render_test::writeSolidPng("pastel.png", 48, 48, Color4B(253, 246, 227, 255));
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    Sprite* sprite = Sprite::create(path);
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(200, 200);
    scene->addChild(sprite);
    TestDriver::runFrames(1);
    const Color4B first = TestDriver::pixelAt({204.5f, 204.5f});
    EXPECT_TRUE(colorNear(first, 255, 238, 221));
    for (int y = 204; y < 244; y += 3)
        for (int x = 204; x < 244; x += 3) {
            const Color4B p = TestDriver::pixelAt({x + 0.5f, y + 0.5f});
            ASSERT_TRUE(p.r == first.r && p.g == first.g && p.b == first.b) << x << "," << y;
        }
}

TEST_F(TextureTest, ReducedPremultipliedColourNeverExceedsItsAlpha) {
    // Nearly transparent white: dithering the colour up must not lift it over the alpha.
    std::vector<unsigned char> rgba(16 * 16 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255, rgba[i + 3] = 20;
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(rgba.data(), 16, 16, Texture2D::PixelFormat::RGBA4444, true));
    Sprite* sprite = Sprite::createWithTexture(texture);
    texture->release();
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(300, 300);
    scene->addChild(sprite);
    TestDriver::runFrames(1);
    // Over black the result is the stored colour; with alpha 20/255 (one 4-bit step) the colour
    // is at most one step: 17.
    for (int x = 300; x < 316; ++x)
        for (int y = 300; y < 316; ++y) EXPECT_LE(TestDriver::pixelAt({x + 0.5f, y + 0.5f}).r, 17);
}

TEST_F(TextureTest, StoringTexturesAsBgraChangesNoPixel) {
    // This GL takes BGRA textures, so the engine stores every texture that way; a swapped
    // channel or a 4444 colour expanded otherwise than the GPU reads it would show here.
    ASSERT_TRUE(Texture2D::storesBgra());
    std::vector<unsigned char> rgba(32 * 24 * 4);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            unsigned char* p = &rgba[(y * 32 + x) * 4];
            p[0] = static_cast<unsigned char>(x * 8);
            p[1] = static_cast<unsigned char>(y * 10);
            p[2] = static_cast<unsigned char>(255 - x * 5);
            p[3] = static_cast<unsigned char>(x < 16 ? 255 : 100 + y * 6);
        }
    for (Texture2D::PixelFormat format : {Texture2D::PixelFormat::RGBA4444, Texture2D::PixelFormat::RGBA8888}) {
        SCOPED_TRACE(format == Texture2D::PixelFormat::RGBA4444 ? "4444" : "8888");
        std::vector<std::vector<unsigned char>> frames;
        for (bool bgra : {false, true}) {
            Texture2D::setStoresBgra(bgra);
            auto* texture = new Texture2D();
            ASSERT_TRUE(texture->initWithData(rgba.data(), 32, 24, format, true));
            Texture2D::setStoresBgra(true);
            EXPECT_EQ(texture->isOpaque(), false);
            Sprite* sprite = Sprite::createWithTexture(texture);
            texture->release();
            sprite->setAnchorPoint(Vec2(0, 0));
            sprite->setPosition(100.25f, 100.5f);  // between pixels, so filtering weighs neighbours in
            sprite->setScale(1.7f);
            scene->addChild(sprite);
            TestDriver::runFrames(1);
            int w = 0, h = 0;
            frames.push_back(TestDriver::readFramebuffer(&w, &h));
            sprite->removeFromParent();
        }
        EXPECT_TRUE(frames[0] == frames[1]);
    }
}

TEST_F(TextureTest, OnlyPowerOfTwoTexturesRepeat) {
    Texture2D* pot = cache()->addImage(render_test::writeSolidPng("pot.png", 64, 32, Color4B(1, 2, 3, 255)));
    Texture2D* npot = cache()->addImage(render_test::writeSolidPng("npot.png", 100, 60, Color4B(1, 2, 3, 255)));
    ASSERT_TRUE(pot && npot);
    EXPECT_EQ(wrapOf(pot, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(wrapOf(npot, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);

    LogCapture log;
    npot->setTexParameters(GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT);
    EXPECT_EQ(wrapOf(npot, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(wrapOf(npot, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(log.lines().size(), 1u);
    pot->setTexParameters(GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_REPEAT);
    EXPECT_EQ(wrapOf(pot, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(wrapOf(pot, GL_TEXTURE_WRAP_T), GL_REPEAT);
}

TEST_F(TextureTest, TheCacheSharesOneTexturePerFileWhateverTheName) {
    const std::string full = render_test::writeSolidPng("shared.png", 8, 8, Color4B(9, 9, 9, 255));
    FileUtils::getInstance()->addSearchPath(FileUtils::getInstance()->getWritablePath());
    Texture2D* byPath = cache()->addImage(full);
    Texture2D* byName = cache()->addImage("shared.png");
    ASSERT_NE(byPath, nullptr);
    EXPECT_EQ(byPath, byName);
    EXPECT_EQ(cache()->getTextureForKey("shared.png"), byPath);
    EXPECT_EQ(cache()->getTextureForKey("never_loaded.png"), nullptr);
}

TEST_F(TextureTest, AMissingOrBrokenImageIsOneLogLineAndNull) {
    // A real picture whose header is changed to claim a million by a million pixels.
    render_test::writeSolidPng("huge.png", 1, 1, Color4B(1, 2, 3, 255));
    std::string huge;
    ASSERT_TRUE(FileUtils::getInstance()->getContents(render_test::dataPath("huge.png"), &huge));
    const unsigned char million[4] = {0x00, 0x0f, 0x42, 0x40};
    for (int i = 0; i < 4; ++i) huge[16 + i] = huge[20 + i] = static_cast<char>(million[i]);
    const uint32_t crc = render_test::crc32(reinterpret_cast<const unsigned char*>(huge.data()) + 12, 17);
    for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    render_test::writeFile(render_test::dataPath("huge.png"), huge);
    render_test::writeFile(render_test::dataPath("garbage.png"), "this is not a picture at all");
    render_test::writeFile(render_test::dataPath("truncated.png"), std::string("\x89PNG\r\n\x1a\n", 8));
    render_test::writeFile(render_test::dataPath("empty.png"), "");
    for (const char* name : {"no_such_file.png", "garbage.png", "truncated.png", "huge.png", "empty.png"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(name) == "no_such_file.png" ? name : render_test::dataPath(name);
        LogCapture log;
        EXPECT_EQ(cache()->addImage(path), nullptr);
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST_F(TextureTest, ImagesSurviveASaveAndALoad) {
    std::vector<unsigned char> rgba(5 * 3 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(i * 7);
    Image out;
    ASSERT_TRUE(out.initWithRawData(rgba.data(), 5, 3));
    const std::string path = render_test::dataPath("round_trip.png");
    ASSERT_TRUE(out.saveToPNG(path));
    Image in;
    ASSERT_TRUE(in.initWithImageFile(path));
    EXPECT_EQ(in.getWidth(), 5);
    EXPECT_EQ(in.getHeight(), 3);
    EXPECT_EQ(in.getData(), rgba);
    EXPECT_FALSE(out.saveToPNG("/no/such/directory/x.png"));
}

}  // namespace
