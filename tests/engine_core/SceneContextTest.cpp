// The scene graph runs in the context its loop installs, never in the director's by reaching for
// it: a node made under another loop's context sizes itself, schedules, runs actions and hears
// input there, and the director's frames leave it alone.
#include "RunningSceneFixture.h"

using namespace tern;

namespace {

/// A loop of the test's own: its clock, actions and input; pictures from the director's cache.
class OwnLoop : public SceneContext {
public:
    OwnLoop() { scheduler_.setActionManager(&actions_); }
    Scheduler* getScheduler() const override { return &scheduler_; }
    ActionManager* getActionManager() const override { return &actions_; }
    EventDispatcher* getEventDispatcher() const override { return &events_; }
    TextureCache* getTextureCache() const override { return Director::getInstance()->getTextureCache(); }
    Size getVisibleSize() const override { return Size(300, 200); }
    float getContentScaleFactor() const override { return 2.f; }
    Vec2 designToDrawable(const Vec2& designPoint) const override { return designPoint * 2.f; }
    Scene* getRunningScene() const override { return nullptr; }
    bool isSendCleanupToScene() const override { return false; }
    void replaceScene(Scene*) override {}

private:
    mutable ActionManager actions_;
    mutable Scheduler scheduler_;
    mutable EventDispatcher events_;
};

class SceneContextTest : public RunningSceneFixture {
protected:
    /// Runs f with the loop installed, as its owner would while it builds a screen.
    template <class F>
    void madeIn(OwnLoop& loop, F&& f) {
        SceneContext* director = SceneContext::installed();
        ASSERT_EQ(director, Director::getInstance());
        SceneContext::install(&loop);
        f();
        SceneContext::install(director);
    }
};

}  // namespace

TEST_F(SceneContextTest, ANodeRunsInTheLoopItWasMadeIn) {
    OwnLoop loop;
    Scene* own = nullptr;
    Node* mover = nullptr;
    Sprite* ball = nullptr;
    Layer* layer = nullptr;
    madeIn(loop, [&] {
        own = Scene::create();
        mover = Node::create();
        ball = Sprite::create("ball1.png");
        layer = Layer::create();
    });
    ASSERT_TRUE(own && mover && ball && layer);
    own->retain();
    EXPECT_EQ(mover->getContext(), &loop);
    EXPECT_EQ(Node::create()->getContext(), Director::getInstance()) << "nodes made afterwards";
    // Sizes come from the loop: its visible area, its texture pixels per unit (the ball is 96 pixels).
    EXPECT_EQ(own->getContentSize(), Size(300, 200));
    EXPECT_EQ(layer->getContentSize(), Size(300, 200));
    EXPECT_EQ(ball->getContentSize(), Size(48, 48));

    own->addChild(mover);
    own->addChild(ball);
    own->addChild(layer);
    own->onEnter();
    int ticks = 0;
    mover->schedule([&ticks](float) { ++ticks; }, 0.f, "tick");
    mover->runAction(MoveBy::create(1.f, Vec2(10, 0)));
    layer->setKeypadEnabled(true);
    EXPECT_EQ(loop.getEventDispatcher()->listenerCount(), 1u);

    TestDriver::runFrames(3);
    EXPECT_EQ(ticks, 0) << "the director's clock ticked a node of another loop";
    EXPECT_EQ(mover->getPosition(), Vec2(0, 0));

    loop.getScheduler()->update(0.5f);
    EXPECT_EQ(ticks, 1);
    EXPECT_NEAR(mover->getPositionX(), 5.f, 1e-4f);

    own->onExit();
    own->cleanup();
    EXPECT_EQ(loop.getEventDispatcher()->listenerCount(), 0u);
    // Freed while the loop still stands: a node's destructor tells its own loop.
    own->release();
}
