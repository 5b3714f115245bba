// A layer that bakes still nodes into one picture: the frame must be the painter's order of the
// nodes where they sit, byte for byte, through changes to them and to what is drawn over them;
// the picture is redrawn only when a member changes; and the members draw where they sit again
// once the layer is gone.
#include <string>
#include <vector>

#include "RenderFixture.h"

using namespace tern;
using render_test::colorNear;

namespace {

class BakedLayerTest : public render_test::RenderFixture {
protected:
    void SetUp() override {
        render_test::RenderFixture::SetUp();
        // Pixels no member covers show the bars' colour, in the picture as on the screen.
        Director::getInstance()->getOpenGLView()->setBarColor(Color3B(10, 20, 30));
        layer = BakedLayer::create();
        scene->addChild(layer, 0);
        // Ground (opaque), a translucent sheet over it, a live sprite above both (not baked), and
        // a translucent member above that, where the live sprite never goes.
        ground = block("ground.png", Color4B(200, 40, 40, 255), 0, 0, 220, 220, 0);
        sheet = block("sheet.png", Color4B(0, 255, 0, 100), 40, 40, 120, 120, 0);
        live = block("live.png", Color4B(0, 0, 255, 160), 60, 60, 50, 50, 1);
        badge = block("badge.png", Color4B(255, 255, 0, 90), 150, 170, 60, 40, 2);
        for (Node* member : {static_cast<Node*>(ground), static_cast<Node*>(sheet), static_cast<Node*>(badge)})
            layer->addMember(member);
    }
    void TearDown() override {
        Director::getInstance()->getOpenGLView()->setBarColor(Color3B::BLACK);
        render_test::RenderFixture::TearDown();
    }

    Sprite* block(const std::string& name, Color4B color, float x, float y, int w, int h, int z) {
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

    /// This frame (drawn as the damage tracking has it) and a whole redraw for reference, which
    /// draws every node where it sits, must agree to the byte.
    void expectPaintersOrder() {
        const std::vector<uint8_t> ordinary = frame();
        if (layer) {
            EXPECT_TRUE(layer->isBaking());
        }
        renderer()->setReferenceDrawing(true);
        const std::vector<uint8_t> reference = frame();
        renderer()->setReferenceDrawing(false);
        EXPECT_EQ(ordinary, reference);
    }

    BakedLayer* layer = nullptr;
    Sprite *ground = nullptr, *sheet = nullptr, *live = nullptr, *badge = nullptr;
};

TEST_F(BakedLayerTest, TheFrameIsThePaintersOrderAndThePictureIsRedrawnOnlyForItsMembers) {
    ASSERT_TRUE(ground && sheet && live && badge);
    frame();
    ASSERT_TRUE(layer->isBaking());
    const uint64_t firstRedraws = layer->getRedrawCount();
    EXPECT_GE(firstRedraws, 1u);
    // Blended where it sits: green over red, blue over that, and the bars' colour outside.
    EXPECT_TRUE(colorNear(TestDriver::pixelAt(Vec2(50, 50)), 122, 124, 24));
    EXPECT_TRUE(colorNear(TestDriver::pixelAt(Vec2(300, 300)), 10, 20, 30, 0));
    // The picture is one opaque draw copied one texel a pixel.
    EXPECT_GE(renderer()->getOpaqueDraws(), 1u);
    EXPECT_GE(renderer()->getNearestDraws(), 1u);
    expectPaintersOrder();

    struct Change {
        const char* name;
        std::function<void()> apply;
        bool member;  // whether it changes a member, and so the picture
    };
    const Change changes[] = {
        {"the live sprite moves", [&] { live->setPosition(70, 80); }, false},
        {"the live sprite fades", [&] { live->setOpacity(60); }, false},
        {"nothing", [] {}, false},
        {"a member is tinted", [&] { sheet->setColor(Color3B(255, 128, 0)); }, true},
        {"a member moves", [&] { badge->setPosition(140, 175); }, true},
        {"a member is hidden", [&] { sheet->setVisible(false); }, true},
        {"and shown again", [&] { sheet->setVisible(true); }, true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const uint64_t before = layer->getRedrawCount();
        change.apply();
        expectPaintersOrder();
        EXPECT_EQ(layer->getRedrawCount() > before, change.member);
    }

    // Drawn whole every frame, the picture is drawn whole as well, to the same pixels.
    const std::vector<uint8_t> partial = frame();
    renderer()->setFullFrames(true);
    badge->setPosition(150, 170);
    const std::vector<uint8_t> whole = frame();
    badge->setPosition(140, 175);
    const std::vector<uint8_t> wholeAgain = frame();
    renderer()->setFullFrames(false);
    EXPECT_EQ(partial, wholeAgain);
    EXPECT_NE(whole, wholeAgain);
}

TEST_F(BakedLayerTest, MembersDrawWhereTheySitOnceTheLayerIsGone) {
    ASSERT_TRUE(ground && sheet && live && badge);
    const std::vector<uint8_t> baked = frame();
    ASSERT_TRUE(layer->isBaking());
    layer->removeFromParent();
    layer = nullptr;
    const std::vector<uint8_t> inPlace = frame();
    EXPECT_EQ(ground->getDrawnOnlyBy(), nullptr);
    EXPECT_EQ(baked, inPlace);
    EXPECT_TRUE(colorNear(TestDriver::pixelAt(Vec2(20, 20)), 200, 40, 40, 0));
}

}  // namespace
