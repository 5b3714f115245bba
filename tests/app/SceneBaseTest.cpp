// What every screen inherits: the back key as one call, the visible size and scale factor
// taken at construction, and the two fading scene changes.
#include <gtest/gtest.h>

#include "app/BaseLayer.h"
#include "app/BaseScene.h"
#include "app/GameManager.h"
#include "tern.h"

namespace {

// Counts the back calls and opens up inherited values through getters, so a test can read what the
// layer took at construction.
class ProbeLayer : public BaseLayer {
public:
    static ProbeLayer* create() { return tern::createAutoreleased<ProbeLayer>(); }
    void onBackmenuButton() override { ++backPresses; }

    int backPresses = 0;
    float width() const { return visibleWidth; }
    float height() const { return visibleHeight; }
    float midX() const { return centerX; }
    float midY() const { return centerY; }
    float scale() const { return scaleFactor; }
};

// A layer that keeps the base's do-nothing back key.
class PlainLayer : public BaseLayer {
public:
    static PlainLayer* create() { return tern::createAutoreleased<PlainLayer>(); }
};

class ProbeScene : public BaseScene {
public:
    static ProbeScene* create() { return tern::createAutoreleased<ProbeScene>(); }
};

class SceneBaseTest : public ::testing::Test {
protected:
    // The director and GameManager are shared by the whole process, so a test's window size and
    // scale factor would reach the next test. Reset comes first, then a headless view of default
    // size, then the neutral factor 1.
    void TearDown() override {
        tern::TestDriver::reset();
        tern::TestDriver::setUpHeadless();
        GameManager::getInstance()->setScaleFactor(1.0f);
    }

    // Runs scene as the only scene, one frame in, so its layers receive input.
    static void show(tern::Scene* scene) {
        tern::Director::getInstance()->runWithScene(scene);
        tern::TestDriver::runFrames(1);
    }
};

}  // namespace

// Every row sends a single key event to a fresh layer, whose count therefore starts at 0. Back
// gives 0 on press and 1 on release, so a full stroke makes one call; the other keys give 0 on
// release.
TEST_F(SceneBaseTest, TheBackKeyCallsOnBackmenuButtonOnReleaseOnly) {
    struct Case {
        const char* what;
        bool press;
        tern::KeyCode code;
        int calls;
    };
    const Case cases[] = {
        {"back pressed", true, tern::KeyCode::KEY_BACK, 0},
        {"back released", false, tern::KeyCode::KEY_BACK, 1},
        {"enter released", false, tern::KeyCode::KEY_ENTER, 0},
        {"space released", false, tern::KeyCode::KEY_SPACE, 0},
        {"other key released", false, tern::KeyCode::KEY_OTHER, 0},
        {"no key released", false, tern::KeyCode::KEY_NONE, 0},
    };
    for (const Case& c : cases) {
        ProbeScene* scene = ProbeScene::create();
        ProbeLayer* layer = ProbeLayer::create();
        ASSERT_TRUE(scene && layer);
        scene->addChild(layer);
        show(scene);
        // The test does not enable the keypad itself, so a true value here shows that the layer
        // did so while being created or shown.
        EXPECT_TRUE(layer->isKeypadEnabled());
        if (c.press)
            tern::TestDriver::keyPressed(c.code);
        else
            tern::TestDriver::keyReleased(c.code);
        // Read before the reset: create() returns an autoreleased layer and the test takes no
        // reference of its own that would keep it alive once the scene goes.
        EXPECT_EQ(layer->backPresses, c.calls) << c.what;
        // Clears the running scene so that the next row can start its own with runWithScene.
        tern::TestDriver::reset();
    }
}

TEST_F(SceneBaseTest, ALayerThatDoesNotOverrideTheBackKeyDoesNothing) {
    ProbeScene* scene = ProbeScene::create();
    PlainLayer* layer = PlainLayer::create();
    ASSERT_TRUE(scene && layer);
    scene->addChild(layer);
    show(scene);
    // Opened after the scene is up, so the empty log checked below speaks for the key events and
    // the two frames after them, not for the set-up.
    tern::LogCapture log;
    tern::TestDriver::keyPressed(tern::KeyCode::KEY_BACK);
    tern::TestDriver::keyReleased(tern::KeyCode::KEY_BACK);
    // A scene change takes effect at a frame, so two frames are run to let one show itself before
    // the stack and the running scene are checked.
    tern::TestDriver::runFrames(2);
    EXPECT_EQ(tern::Director::getInstance()->getRunningScene(), scene);
    EXPECT_EQ(tern::Director::getInstance()->getSceneStackSize(), 1u);
    EXPECT_EQ(layer->getParent(), scene);
    EXPECT_FALSE(tern::Director::getInstance()->isEndRequested());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SceneBaseTest, LayersAndScenesTakeTheVisibleSizeAndScaleFactorWhenConstructed) {
    // The window and the factor must be set before the two create() calls, because the
    // constructors take both. With 1080 x 1920 the width is 640 and the height 640 * 1920 / 1080,
    // about 1137.78, which puts the centre at 320 and about 568.89.
    ASSERT_TRUE(tern::TestDriver::setUpHeadless(1080, 1920));
    GameManager::getInstance()->setScaleFactor(0.5f);
    ProbeLayer* layer = ProbeLayer::create();
    ProbeScene* scene = ProbeScene::create();
    ASSERT_TRUE(layer && scene);
    const float expectedHeight = 640.f * 1920.f / 1080.f;
    EXPECT_FLOAT_EQ(layer->width(), 640.f);
    EXPECT_NEAR(layer->height(), expectedHeight, 0.01f);
    EXPECT_FLOAT_EQ(layer->midX(), 320.f);
    EXPECT_NEAR(layer->midY(), expectedHeight / 2, 0.01f);
    EXPECT_FLOAT_EQ(layer->scale(), 0.5f);
    EXPECT_FLOAT_EQ(scene->getScaleFactor(), 0.5f);

    // A copy, not a live view: later changes reach only objects made afterwards.
    GameManager::getInstance()->setScaleFactor(1.0f);
    EXPECT_FLOAT_EQ(layer->scale(), 0.5f);
    EXPECT_FLOAT_EQ(scene->getScaleFactor(), 0.5f);
}

TEST_F(SceneBaseTest, MoveToNewScenePushesThroughAHalfSecondFadeAndPopsBack) {
    ProbeScene* below = ProbeScene::create();
    ASSERT_NE(below, nullptr);
    show(below);
    // Made after the frame above: the end-of-frame release would take an unattached scene.
    ProbeScene* above = ProbeScene::create();
    ASSERT_NE(above, nullptr);
    below->moveToNewScene(above);
    // Two frames are far less than half a second, so the fade must still be the running scene.
    tern::TestDriver::runFrames(2);
    EXPECT_NE(tern::Director::getInstance()->getRunningScene(), above) << "still fading";
    // The rest of the fade passes here, and the extra frame below lets the director put the new
    // scene in place of the transition.
    tern::TestDriver::runSeconds(0.5f);
    tern::TestDriver::runFrames(1);
    EXPECT_EQ(tern::Director::getInstance()->getRunningScene(), above);
    // A size of 2 with the first scene at index 0, the bottom, tells a push from a replace: the
    // old scene stays alive underneath and can be returned to.
    EXPECT_EQ(tern::Director::getInstance()->getSceneStackSize(), 2u);
    EXPECT_EQ(tern::Director::getInstance()->getSceneAt(0), below);

    // Popping uncovers the scene below without a fade, so one frame is enough for it to run again.
    tern::Director::getInstance()->popScene();
    tern::TestDriver::runFrames(1);
    EXPECT_EQ(tern::Director::getInstance()->getRunningScene(), below);
}

TEST_F(SceneBaseTest, ReplaceToNewSceneSwapsTheRunningSceneThroughAHalfSecondFade) {
    ProbeScene* old = ProbeScene::create();
    ASSERT_NE(old, nullptr);
    show(old);
    ProbeScene* next = ProbeScene::create();
    ASSERT_NE(next, nullptr);
    old->replaceToNewScene(next);
    tern::TestDriver::runFrames(1);
    // While the fade lasts, the running scene is the transition itself. The cast gives access to
    // its length and to the scene it leads to; a change made without a fade would yield null here.
    auto* fade = dynamic_cast<tern::TransitionFade*>(tern::Director::getInstance()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    EXPECT_EQ(fade->getInScene(), next);
    tern::TestDriver::runSeconds(0.5f);
    tern::TestDriver::runFrames(1);
    EXPECT_EQ(tern::Director::getInstance()->getRunningScene(), next);
    // The stack stays at 1 because the old scene was swapped out, where moveToNewScene would have
    // left 2.
    EXPECT_EQ(tern::Director::getInstance()->getSceneStackSize(), 1u);
}
