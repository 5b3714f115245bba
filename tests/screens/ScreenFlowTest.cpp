// The whole way through the screens: title, level selection, a level, and back again.
#include <algorithm>

#include "ScreensFixture.h"
#include "playfield/MainScene.h"
#include "screens/LevelScene.h"
#include "screens/WelcomScene.h"

using namespace tern;

namespace {

class ScreenFlowTest : public ScreensTest {
protected:
    static Scene* running() { return Director::getInstance()->getRunningScene(); }
    /// A scene change takes a 0.5 s fade.
    static void waitForFade() { TestDriver::runSeconds(0.6f); }
};

TEST_F(ScreenFlowTest, TitleToALevelAndBack) {
    setProgress(30, {});
    const float H = Director::getInstance()->getVisibleSize().height;
    runScene(WelcomScene::create());

    TestDriver::tap(Vec2(460, 464));
    TestDriver::runSeconds(0.9f);
    waitForFade();
    auto* selection = dynamic_cast<LevelScene*>(running());
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(Director::getInstance()->getSceneStackSize(), 1u);

    // Scroll down as far as the list goes (the drag would go further: it stops at the last
    // row) and open the highest level.
    TestDriver::drag(Vec2(320, 150), Vec2(320, 1050), 9);
    const float offset = selection->getListScroller()->getContentOffset().y;
    ASSERT_LT(selection->listEndOffset(), H - selection->getListContainer()->getContentSize().height + 900);
    ASSERT_FLOAT_EQ(offset, selection->listEndOffset());
    Node* level30 = selection->getLevelMenu()->getChildByTag(30);
    const Vec2 at = level30->getParent()->convertToWorldSpace(level30->getPosition());
    ASSERT_GT(at.y, 64);
    ASSERT_LT(at.y, H - 164);
    TestDriver::tap(at);
    waitForFade();
    ASSERT_NE(dynamic_cast<MainScene*>(running()), nullptr);
    EXPECT_EQ(Director::getInstance()->getSceneStackSize(), 2u);
    EXPECT_EQ(GameManager::getInstance()->getLevel(), 30);
    EXPECT_EQ(GameManager::getInstance()->getLevelScene(), selection);

    // As if level 30 had been won elsewhere; then the playfield's quit button.
    ASSERT_EQ(GameManager::getInstance()->levelUpAuto(), 31);
    TestDriver::runFrames(10);
    TestDriver::tap(Vec2(320, H - 40));
    waitForFade();
    ASSERT_EQ(running(), selection);
    EXPECT_EQ(Director::getInstance()->getSceneStackSize(), 1u);
    EXPECT_EQ(selection->getLevelMenu()->getChildrenCount(), 31u);
    // Where it was, as far as the list goes: a row added below moves its last row.
    EXPECT_FLOAT_EQ(selection->getListScroller()->getContentOffset().y, std::min(offset, selection->listEndOffset()));

    // The list still answers taps: the level opened just now, then back with the back key.
    Node* level31 = selection->getLevelMenu()->getChildByTag(31);
    {
        LogCapture log;
        TestDriver::tap(level31->getParent()->convertToWorldSpace(level31->getPosition()));
        EXPECT_EQ(log.countOf("On menu button 31"), 1u);
    }
    waitForFade();
    ASSERT_NE(dynamic_cast<MainScene*>(running()), nullptr);
    // The back key pauses the level; again, on the pause overlay, it leaves.
    TestDriver::keyReleased(KeyCode::KEY_BACK);
    TestDriver::runFrames(2);
    TestDriver::keyReleased(KeyCode::KEY_BACK);
    waitForFade();
    ASSERT_EQ(running(), selection);

    TestDriver::tap(Vec2(60, H - 50));
    waitForFade();
    EXPECT_NE(dynamic_cast<WelcomScene*>(running()), nullptr);
    EXPECT_EQ(Director::getInstance()->getSceneStackSize(), 1u);
    // The selection scene is gone, and so is the record of it.
    EXPECT_EQ(GameManager::getInstance()->getLevelScene(), nullptr);
}

}  // namespace
