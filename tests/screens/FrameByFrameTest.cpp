// Drawing only what changed must show every frame exactly as drawing it whole does. One script
// (the title and its tutorial, level selection scrolled and left through the fade, a level cut
// with pieces flying away and won to its result overlay, a level cut three times, paused and
// resumed, the window resized and back) is run twice: once with every frame drawn whole, once
// drawing only what changed, and every frame's framebuffer is compared to the byte.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "ScriptedFrames.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "playfield/PlayfieldTypes.h"
#include "screens/LevelScene.h"
#include "screens/WelcomScene.h"

using namespace tern;

namespace {

struct Frame {
    std::string part;
    uint64_t digest = 0;
    bool shown = false;
    double share = 0;
    bool underlay = false;
};

uint64_t digestOf(const std::vector<uint8_t>& bytes) {
    return Fingerprint().addBytes(bytes.data(), bytes.size()).value();
}

class FrameByFrameTest : public ScreensTest {
protected:
    void TearDown() override {
        TestDriver::setFrameObserver(nullptr);
        Director::getInstance()->getRenderer()->setFullFrames(false);
        resize(640, 1136);
        ScreensTest::TearDown();
    }

    std::vector<Frame> frames;
    std::string part;
    // The first frame that differs keeps its pictures, to be saved for a look.
    std::vector<test_support::Picture>* keep = nullptr;
    size_t keepFrame = 0;

    void observe() {
        TestDriver::setFrameObserver([this] {
            Frame f;
            f.part = part;
            // A whole run is read back, and only compared.
            int w = 0, h = 0;
            std::vector<uint8_t> pixels = test_support::readUnflippedFrame(&w, &h);
            f.digest = digestOf(pixels);
            f.shown = Director::getInstance()->wasLastFrameShown();
            f.share = Director::getInstance()->getLastRedrawnShare();
            f.underlay = Director::getInstance()->getRenderer()->wasLastFrameFromUnderlay();
            if (keep && frames.size() == keepFrame) keep->push_back(test_support::readPicture(part));
            frames.push_back(f);
        });
    }

    static void resize(int width, int height) {
        GLView* view = Director::getInstance()->getOpenGLView();
        const Size before = view->getVisibleSize();
        view->setFrameSize(width, height);
        if (!(view->getVisibleSize() == before)) Director::getInstance()->visibleSizeChanged();
    }

    void playScript() {
        frames.clear();
        TestDriver::reset();
        resize(640, 1136);
        setProgress(60, {{1, 3}, {2, 2}, {3, 1}, {8, 3}});
        GameManager::getInstance()->selectCurrentLevel(1);
        GameManager::getInstance()->setLevelScene(nullptr);
        observe();

        part = "title and tutorial";
        test_support::seedRandom();
        runScene(WelcomScene::create());
        TestDriver::runFrames(300);

        part = "level selection, scrolled";
        TestDriver::reset();
        test_support::seedRandom();
        auto* selection = LevelScene::create();
        runScene(selection);
        TestDriver::runFrames(10);
        TestDriver::scroll(-3);
        TestDriver::runFrames(20);
        TestDriver::drag(Vec2(320, 400), Vec2(320, 700), 8);
        TestDriver::runFrames(40);
        part = "fade into level 1";
        selection->Menu_Handler(selection->getLevelMenu()->getChildByTag(1));
        TestDriver::runFrames(40);

        part = "level 1 cut and won";
        MainGameLayer* layer = test_support::openLevel(1);
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(test_support::beginLevelOneWinningCut(layer, test_support::Spin::Keep));
        ASSERT_TRUE(runUntil([&] { return layer->gameStopped(); }, 300));
        part = "level 1 result overlay";
        TestDriver::runFrames(60);

        part = "level 15 cut three times";
        layer = test_support::openLevel(15);
        ASSERT_NE(layer, nullptr);
        TestDriver::runFrames(20);
        const float top = std::trunc(Director::getInstance()->getVisibleSize().height) - 12;
        test_support::cutAlong(layer, {{{320.5f, 11}, Direction::Up}}, {320.5f, top});
        TestDriver::runFrames(5);
        test_support::cutAlong(layer, {{{11, 200}, Direction::Right}, {{200, 200}, Direction::Down}}, {200, 12});
        TestDriver::runFrames(5);
        test_support::cutAlong(layer, {{{629, 1000.25f}, Direction::Left}, {{450, 1000.25f}, Direction::Up}},
                               {450, top});
        TestDriver::runFrames(3);
        part = "level 15 paused";
        layer->pauseGame();
        TestDriver::runFrames(30);
        part = "level 15 resumed";
        layer->resumeGame();
        TestDriver::runFrames(30);
        part = "level 15, window resized";
        resize(560, 1100);
        TestDriver::runFrames(20);
        resize(640, 1136);
        TestDriver::runFrames(20);
        TestDriver::setFrameObserver(nullptr);
    }
};

TEST_F(FrameByFrameTest, DrawingOnlyWhatChangedShowsEveryFrameAsAWholeRedrawDoes) {
    // The title's pictures become textures over its first frames the first time it is shown:
    // both runs must start with them made.
    runScene(WelcomScene::create());
    TestDriver::runFrames(3);
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->setFullFrames(true);
    playScript();
    if (HasFatalFailure()) return;
    const std::vector<Frame> whole = frames;
    renderer->setFullFrames(false);
    playScript();
    if (HasFatalFailure()) return;
    ASSERT_EQ(frames.size(), whole.size());
    ASSERT_GT(frames.size(), 700u);

    size_t firstDiffering = frames.size(), differing = 0, still = 0, partial = 0, underlaid = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_TRUE(whole[i].shown) << "frame " << i << " drawn whole was not shown";
        if (frames[i].digest != whole[i].digest && differing++ == 0) firstDiffering = i;
        if (!frames[i].shown) ++still;
        if (frames[i].shown && frames[i].share < 0.5) ++partial;
        if (frames[i].shown && frames[i].underlay) ++underlaid;
        EXPECT_FALSE(whole[i].underlay) << "frame " << i << " drawn whole";
    }
    EXPECT_EQ(differing, 0u) << "first at frame " << firstDiffering << " ("
                             << (firstDiffering < frames.size() ? frames[firstDiffering].part : "") << ")";
    // The comparison means something only if frames were in fact drawn in part, or not at all.
    EXPECT_GT(still, 20u);
    EXPECT_GT(partial, 200u);
    EXPECT_GT(underlaid, 100u) << "frames that start from the kept picture of their first draws";

    if (differing) {
        // Both pictures of the first differing frame, for a look (run again keeping them).
        std::vector<test_support::Picture> pictures;
        keep = &pictures;
        keepFrame = firstDiffering;
        renderer->setFullFrames(true);
        playScript();
        renderer->setFullFrames(false);
        playScript();
        keep = nullptr;
        const char* names[2] = {"/frame whole.png", "/frame in part.png"};
        for (size_t k = 0; k < pictures.size() && k < 2; ++k)
            test_support::savePicture(pictures[k], std::string(QUILLANE_TEST_BINARY_DIR) + names[k]);
    }
}

}  // namespace
