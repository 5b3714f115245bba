// The scene stack with fades: replace cleans the old scene up, push keeps it (paused) for a
// later pop, input is off while a fade runs, and popping the root ends the program.
#include <vector>

#include "RunningSceneFixture.h"

using namespace tern;

namespace {

/// A scene with one ticking child, to see whether it runs, is paused, or was cleaned up.
class TickingScene : public Scene {
public:
    static TickingScene* create(bool* destroyed = nullptr) { return createAutoreleased<TickingScene>(destroyed); }
    // The flag is stored first, then the init without parameters builds the scene's content.
    bool init(bool* destroyed) {
        destroyed_ = destroyed;
        return init();
    }
    bool init() override {
        Scene::init();
        mover = Node::create();
        addChild(mover, 0, 42);
        // The action has no end, so the mover keeps exactly one running action until something
        // cleans it up. A count of 1 later on therefore proves that the scene was not cleaned up.
        mover->runAction(RepeatForever::create(MoveBy::create(1.f, Vec2(60, 0))));
        mover->schedule([this](float) { ++ticks; }, 0.f, "tick");
        return true;
    }
    // The base class does its work before the count goes up. The counters show how often a scene
    // was entered or left, which getRunningScene cannot tell.
    void onEnter() override {
        Scene::onEnter();
        ++enters;
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        ++entersFinished;
    }
    void onExit() override {
        Scene::onExit();
        ++exits;
    }
    ~TickingScene() override {
        if (destroyed_) *destroyed_ = true;
    }

    Node* mover = nullptr;
    int ticks = 0, enters = 0, entersFinished = 0, exits = 0;

private:
    bool* destroyed_ = nullptr;
};

class SceneStackTest : public ::testing::Test {
protected:
    // The director is one object shared by all tests, so scenes or a fade left over from one would
    // otherwise run on into the next.
    void TearDown() override { TestDriver::reset(); }
    Director* director = Director::getInstance();
};

}  // namespace

TEST_F(SceneStackTest, ReplaceThroughAFadeCleansUpTheOldScene) {
    bool oldDestroyed = false;
    TickingScene* first = TickingScene::create(&oldDestroyed);
    director->runWithScene(first);
    TestDriver::runFrames(1);
    ASSERT_EQ(director->getRunningScene(), first);

    TickingScene* second = TickingScene::create();
    director->replaceScene(TransitionFade::create(0.5f, second));
    TestDriver::runFrames(1);
    // While it runs, the fade is itself the running scene, and the new scene takes over only when
    // it ends.
    EXPECT_NE(director->getRunningScene(), second);
    EXPECT_FALSE(director->getEventDispatcher()->isEnabled()) << "input must be off during a fade";
    EXPECT_TRUE(first->isRunning()) << "the outgoing scene keeps playing while it fades";

    TestDriver::runSeconds(0.5f);
    // The extra frame gives the swap from the fade to the new scene time to take effect, since
    // scene changes wait for the next frame.
    TestDriver::runFrames(1);
    EXPECT_EQ(director->getRunningScene(), second);
    // The fade took the place of the old scene and the new scene that of the fade, so the stack
    // has not grown.
    EXPECT_EQ(director->getSceneStackSize(), 1u);
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    EXPECT_TRUE(oldDestroyed);
    EXPECT_EQ(second->enters, 1);
    EXPECT_EQ(second->entersFinished, 1);
    EXPECT_EQ(second->mover->getNumberOfRunningActions(), 1u) << "the incoming scene was cleaned up";

    // One tick per frame shows that the timer set up in init runs once and was not registered a
    // second time when the fade handed the scene over.
    int ticks = second->ticks;
    TestDriver::runFrames(3);
    EXPECT_EQ(second->ticks, ticks + 3);
}

TEST_F(SceneStackTest, PushThroughAFadeKeepsTheSceneBelowForAPop) {
    TickingScene* below = TickingScene::create();
    director->runWithScene(below);
    TestDriver::runFrames(10);
    float xBefore = below->mover->getPositionX();

    bool topDestroyed = false;
    TickingScene* top = TickingScene::create(&topDestroyed);
    director->pushScene(TransitionFade::create(0.5f, top));
    TestDriver::runSeconds(0.5f);
    TestDriver::runFrames(1);
    ASSERT_EQ(director->getRunningScene(), top);
    ASSERT_EQ(director->getSceneStackSize(), 2u);
    EXPECT_EQ(director->getSceneAt(0), below);
    EXPECT_FALSE(below->isRunning());
    EXPECT_EQ(below->exits, 1);

    // While covered, the scene below is paused, not cleaned up.
    float xCovered = below->mover->getPositionX();
    int ticksCovered = below->ticks;
    TestDriver::runFrames(20);
    EXPECT_EQ(below->mover->getPositionX(), xCovered);
    EXPECT_EQ(below->ticks, ticksCovered);
    // The scene below went on playing during the fade, so it was covered further along than where
    // it stood before the push.
    EXPECT_GT(xCovered, xBefore);

    director->popScene();
    TestDriver::runFrames(1);
    EXPECT_EQ(director->getRunningScene(), below);
    EXPECT_TRUE(topDestroyed);
    EXPECT_EQ(below->getChildByTag(42), below->mover) << "the scene below kept its children";
    EXPECT_EQ(below->mover->getNumberOfRunningActions(), 1u);
    TestDriver::runFrames(5);
    EXPECT_GT(below->mover->getPositionX(), xCovered);
    // The first entry came from runWithScene and the second from the pop.
    EXPECT_EQ(below->enters, 2);
}

TEST_F(SceneStackTest, PlainPushReplaceAndPopTakeEffectOnTheNextFrame) {
    TickingScene* a = TickingScene::create();
    director->runWithScene(a);
    // Starting a scene only queues it; the director takes it up at the next frame, just as with
    // push, replace and pop below.
    EXPECT_EQ(director->getRunningScene(), nullptr);
    TestDriver::runFrames(1);
    TickingScene* b = TickingScene::create();
    director->pushScene(b);
    EXPECT_EQ(director->getRunningScene(), a);
    TestDriver::runFrames(1);
    EXPECT_EQ(director->getRunningScene(), b);
    TickingScene* c = TickingScene::create();
    // Replace swaps only the top of the stack: a, b becomes a, c. The size stays 2, and the pop
    // that follows returns to a.
    director->replaceScene(c);
    TestDriver::runFrames(1);
    EXPECT_EQ(director->getRunningScene(), c);
    EXPECT_EQ(director->getSceneStackSize(), 2u);
    director->popScene();
    TestDriver::runFrames(1);
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_FALSE(director->isEndRequested());
}

TEST_F(SceneStackTest, PoppingTheLastSceneEndsTheProgram) {
    director->runWithScene(Scene::create());
    TestDriver::runFrames(1);
    director->popScene();
    // No frame is run in between: the request to end stands as soon as the last scene is popped.
    EXPECT_TRUE(director->isEndRequested());
}

TEST_F(SceneStackTest, ClearingDuringAFadeLeavesNothingBehind) {
    // The count is taken before any scene exists, so an equal count at the end means that both
    // scenes, the fade and their children have been freed.
    long before = liveRefCount();
    {
        director->runWithScene(TickingScene::create());
        TestDriver::runFrames(1);
        director->pushScene(TransitionFade::create(1.f, TickingScene::create()));
        // Ten frames are a sixth of the one-second fade, so the reset arrives while the fade still
        // holds the incoming scene and input is off.
        TestDriver::runFrames(10);
    }
    TestDriver::reset();
    EXPECT_EQ(liveRefCount(), before);
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
}

TEST_F(SceneStackTest, TouchesAreIgnoredWhileAFadeRuns) {
    director->runWithScene(Scene::create());
    TestDriver::runFrames(1);
    Scene* next = Scene::create();
    int began = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    // The comma expression counts the touch and returns true, which claims it for this listener.
    listener->onTouchBegan = [&](Touch*, Event*) { return ++began, true; };
    // The listener belongs to the incoming scene, so it is in place before the fade starts and the
    // first tap goes unheard only because input is off.
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, next);
    director->replaceScene(TransitionFade::create(0.5f, next));
    // Five frames are well inside the fade, which lasts 30 frames at 1/60 s each.
    TestDriver::runFrames(5);
    TestDriver::tap(Vec2(100, 100));
    EXPECT_EQ(began, 0);
    TestDriver::runSeconds(0.5f);
    TestDriver::tap(Vec2(100, 100));
    EXPECT_EQ(began, 1);
}

namespace {
/// Fills the whole visible area with one colour.
class SolidBackdrop : public Node {
public:
    static SolidBackdrop* create(const Color4F& colour) { return createAutoreleased<SolidBackdrop>(colour); }
    bool init(const Color4F& colour) {
        colour_ = colour;
        return Node::init();
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t) override {
        // The renderer is handed a pointer to the command, so the command is a member that
        // outlives this call and not a local. The lambda reads the colour through this, so the
        // node has to stay alive until the command has run.
        command_.init(getGlobalZOrder(), transform);
        command_.func = [this] {
            Size size = Director::getInstance()->getVisibleSize();
            Vec2 corners[4] = {Vec2(0, 0), Vec2(size.width, 0), Vec2(size.width, size.height), Vec2(0, size.height)};
            DrawPrimitives::drawSolidPoly(corners, 4, colour_);
        };
        renderer->addCommand(&command_);
    }

private:
    Color4F colour_;
    CustomCommand command_;
};

// The scene comes back autoreleased, so the caller must hand it to the director before a frame
// lets the pool free it.
Scene* solidScene(const Color4F& colour) {
    Scene* scene = Scene::create();
    scene->addChild(SolidBackdrop::create(colour));
    return scene;
}
}  // namespace

TEST_F(SceneStackTest, FadeDarkensTheOldSceneThenLightensTheNewOne) {
    director->runWithScene(solidScene(Color4F(1, 1, 1, 1)));
    TestDriver::runFrames(2);
    Vec2 centre(320, 400);
    EXPECT_GT(TestDriver::pixelAt(centre).r, 250);

    director->replaceScene(TransitionFade::create(1.f, solidScene(Color4F(0, 0, 1, 1)), Color3B::BLACK));
    // 15 of 60 frames is half of the darkening half, which leaves white at about 128. The wide
    // range allows for a frame spent on starting the fade.
    TestDriver::runFrames(15);
    Color4B quarter = TestDriver::pixelAt(centre);
    EXPECT_GT(quarter.r, 80);
    EXPECT_LT(quarter.r, 180) << "a quarter of the way the old scene is half dark";
    // Equal red and blue mean dimmed white; a trace of the blue scene would raise blue above red.
    EXPECT_EQ(quarter.b, quarter.r);

    TestDriver::runFrames(15);
    Color4B half = TestDriver::pixelAt(centre);
    EXPECT_LT(half.r + half.g + half.b, 10) << "half way the screen is the fade colour";

    // After 45 frames the blue scene is about half lit. Red must be gone, because only the old
    // white scene had any.
    TestDriver::runFrames(15);
    Color4B threeQuarters = TestDriver::pixelAt(centre);
    EXPECT_LT(threeQuarters.r, 10) << "the second half shows the new scene";
    EXPECT_GT(threeQuarters.b, 80);

    // 65 frames in all is 5 more than the fade needs, so the new scene is drawn without a curtain.
    TestDriver::runFrames(20);
    Color4B after = TestDriver::pixelAt(centre);
    EXPECT_GT(after.b, 250);
    EXPECT_LT(after.r, 5);
}

TEST_F(SceneStackTest, FadeSkipsTheHiddenSceneAndTheOpenCurtainWithoutChangingAPixel) {
    // The same fade drawn twice: with the renderer's shortcuts and without any.
    struct Frame {
        std::vector<uint8_t> pixels;
        size_t batches = 0;
    };
    Renderer* renderer = director->getRenderer();
    int width = 0, height = 0;
    // Both runs start from a reset director and play the same scenes, so frames with the same
    // index can be compared byte for byte. With reference set, the renderer takes no shortcuts.
    auto playFade = [&](bool reference) {
        renderer->setReferenceDrawing(reference);
        TestDriver::reset();
        director->runWithScene(solidScene(Color4F(1, 1, 1, 1)));
        TestDriver::runFrames(2);
        director->replaceScene(TransitionFade::create(0.5f, solidScene(Color4F(0, 0, 1, 1)), Color3B(200, 40, 0)));
        std::vector<Frame> frames;
        // Every frame the fade draws (the first one sets it running).
        TestDriver::runFrames(1);
        // The limit of 100 stops the loop should the fade fail to end; at half a second it needs
        // about 30 frames.
        while (dynamic_cast<TransitionFade*>(director->getRunningScene()) && frames.size() < 100) {
            TestDriver::runFrames(1);
            frames.push_back({TestDriver::readFramebuffer(&width, &height), renderer->getDrawnBatches()});
        }
        // The renderer outlives this test, so the setting is put back for whatever draws next.
        renderer->setReferenceDrawing(false);
        return frames;
    };
    const std::vector<Frame> plain = playFade(true);
    const std::vector<Frame> fast = playFade(false);
    ASSERT_EQ(fast.size(), plain.size());
    // This guards against a pass on empty lists: the loop below would find no differing frame if
    // hardly any had been recorded.
    ASSERT_GT(fast.size(), 20u);
    ASSERT_GT(width * height, 0);
    int closed = 0, open = 0;
    for (size_t i = 0; i < fast.size(); ++i) {
        EXPECT_TRUE(fast[i].pixels == plain[i].pixels) << "frame " << i << " differs from the one drawn in full";
        // One batch means that a single full-screen shape was drawn, either the curtain or a
        // scene, and only such frames show a shortcut at work.
        if (fast[i].batches != 1) continue;
        // The byte offset of the middle pixel, at four bytes per pixel: in a picture 4 wide and 2
        // high it is (1 * 4 + 2) * 4 = 24.
        const size_t centre = (static_cast<size_t>(height / 2) * width + width / 2) * 4;
        const uint8_t* p = &fast[i].pixels[centre];
        // The comparisons add 0 or 1. The first matches the fade colour exactly, so the curtain is
        // fully closed. Full blue matches the old white scene as well as the new blue one, so an
        // undimmed scene counts at either end of the fade.
        closed += p[0] == 200 && p[1] == 40 && p[2] == 0;
        open += p[2] == 255;
    }
    EXPECT_GE(closed, 1) << "the closed curtain is drawn alone";
    EXPECT_GE(open, 1) << "the open curtain is not drawn";
}

TEST_F(SceneStackTest, FadeOvertakenByAnotherFadeLeavesNothingRunning) {
    long before = liveRefCount();
    bool firstIncomingDestroyed = false;
    director->runWithScene(TickingScene::create());
    TestDriver::runFrames(1);
    TickingScene* abandoned = TickingScene::create(&firstIncomingDestroyed);
    director->replaceScene(TransitionFade::create(0.5f, abandoned));
    // The first fade is 5 frames into its 30 when the second replaces it, so its incoming scene
    // never gets to run on its own and has to be freed along with it.
    TestDriver::runFrames(5);
    TickingScene* final = TickingScene::create();
    director->replaceScene(TransitionFade::create(0.5f, final));
    // One second is twice the length of a fade, so whatever might be left of the first one would
    // also have had time to show itself.
    TestDriver::runSeconds(1.f);
    EXPECT_EQ(director->getRunningScene(), final);
    EXPECT_EQ(director->getSceneStackSize(), 1u);
    EXPECT_TRUE(firstIncomingDestroyed);
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    TestDriver::reset();
    EXPECT_EQ(liveRefCount(), before);
}
