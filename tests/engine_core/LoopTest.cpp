// The frame loop: scheduled updates and timers, stopping and restarting the loop, and the
// application's background/foreground and run-for-N-frames behaviour.
#include <csignal>
#include <cstdio>
#include <vector>

#include <SDL2/SDL.h>

#include "RunningSceneFixture.h"
#include "input/InputSource.h"

using namespace tern;

using LoopTest = RunningSceneFixture;

namespace {
/// Counts its updates and records the order in which updates arrive.
class UpdateCounter : public Node {
public:
    static UpdateCounter* create(std::vector<int>* order = nullptr, int id = 0) {
        return createAutoreleased<UpdateCounter>(order, id);
    }
    // The list is borrowed and not copied, so it must outlive the scheduled node. Null means that
    // the node only counts.
    bool init(std::vector<int>* order, int id) {
        order_ = order;
        id_ = id;
        return Node::init();
    }
    void update(float dt) override {
        ++updates;
        lastDt = dt;
        if (order_) order_->push_back(id_);
    }
    int updates = 0;
    float lastDt = 0.f;

private:
    std::vector<int>* order_ = nullptr;
    int id_ = 0;
};
}  // namespace

TEST_F(LoopTest, UpdatesRunByPriorityThenRegistrationWithTheFixedDt) {
    std::vector<int> order;
    UpdateCounter* nodes[3];
    // Each id equals the node's index, and the nodes join the scene in that order, so the expected
    // 1, 2, 0 cannot come from the scene's own order.
    for (int i = 0; i < 3; ++i) {
        nodes[i] = UpdateCounter::create(&order, i);
        scene->addChild(nodes[i]);
    }
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // Node 0 is registered first but with the larger number, and lower numbers run first. Nodes 1
    // and 2 share priority 0 and keep the order in which they were registered.
    scheduler->scheduleUpdate(nodes[0], 5);
    scheduler->scheduleUpdate(nodes[1], 0);
    scheduler->scheduleUpdate(nodes[2], 0);
    TestDriver::runFrames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
    EXPECT_FLOAT_EQ(nodes[0]->lastDt, 1.f / 60.f);

    nodes[1]->unscheduleUpdate();
    order.clear();
    TestDriver::runFrames(1);
    EXPECT_EQ(order, (std::vector<int>{2, 0}));
}

TEST_F(LoopTest, TimersFireAtTheirDelayAndIntervalTheRequestedNumberOfTimes) {
    Node* node = addNode();
    std::vector<int> onceAt, everyAt, limitedAt;
    int frame = 0;
    // At 60 frames a second, 0.5 s falls on frame 30, and the 0.25 s timer below fires every 15
    // frames.
    node->scheduleOnce([&](float) { onceAt.push_back(frame); }, 0.5f, "once");
    node->schedule([&](float) { everyAt.push_back(frame); }, 0.25f, "every");
    // The 2 counts repeats after the first firing, so the timer fires three times in all: 0.1 s is
    // 6 frames, which gives 6, 12 and 18.
    Director::getInstance()->getScheduler()->schedule([&](float) { limitedAt.push_back(frame); }, node, 0.1f, 2, 0.f,
                                                      "limited");
    // The callbacks hold frame by reference, so it has to be set before each frame runs for them
    // to record the right number, counted from 1.
    for (frame = 1; frame <= 60; ++frame) TestDriver::runFrames(1);
    EXPECT_EQ(onceAt, (std::vector<int>{30}));
    EXPECT_EQ(everyAt, (std::vector<int>{15, 30, 45, 60}));
    EXPECT_EQ(limitedAt, (std::vector<int>{6, 12, 18}));
    EXPECT_TRUE(Director::getInstance()->getScheduler()->isScheduled(node, "every"));
    EXPECT_FALSE(Director::getInstance()->getScheduler()->isScheduled(node, "once"));
}

TEST_F(LoopTest, CallBacksMayUnscheduleAndRescheduleThemselves) {
    Node* node = addNode();
    int calls = 0;
    // The function is stored under a name so that it can schedule itself again. It captures itself
    // and calls by reference, so both must stay in scope while the timer can fire.
    std::function<void(float)> again = [&](float) {
        ++calls;
        node->unschedule("self");
        // The first call comes from a repeating timer and the next two from one-shot timers under
        // the same key. The third unschedules itself and adds nothing, so the remaining frames
        // leave the count at 3.
        if (calls < 3) node->scheduleOnce(again, 0.f, "self");
    };
    node->schedule(again, 0.f, "self");
    TestDriver::runFrames(10);
    EXPECT_EQ(calls, 3);
}

TEST_F(LoopTest, StoppedLoopRunsNoUpdatesActionsOrFrames) {
    UpdateCounter* counter = UpdateCounter::create();
    scene->addChild(counter);
    counter->scheduleUpdate();
    // 60 units in one second is one unit a frame, so the x position counts the frames in which
    // actions ran.
    counter->runAction(MoveBy::create(1.f, Vec2(60, 0)));
    Director* director = Director::getInstance();

    TestDriver::runFrames(5);
    director->stopAnimation();
    EXPECT_FALSE(director->isAnimating());
    unsigned long frames = director->getTotalFrames();
    TestDriver::runFrames(20);
    EXPECT_EQ(counter->updates, 5);
    EXPECT_FLOAT_EQ(counter->getPositionX(), 5.f);
    EXPECT_EQ(director->getTotalFrames(), frames);

    director->startAnimation();
    // The 20 frames asked for while the loop was stopped are not made up: both counts go from 5 to
    // 10, not to 30.
    TestDriver::runFrames(5);
    EXPECT_EQ(counter->updates, 10);
    EXPECT_FLOAT_EQ(counter->getPositionX(), 10.f);
}

namespace {
/// The game's policy in miniature: stop the loop in the background, restart it in front.
class LoopApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        ++launches;
        // The attempt is counted before this early return, and no scene is made, so counter stays
        // null after a failed launch.
        if (!launchSucceeds) return false;
        Scene* scene = Scene::create();
        counter = UpdateCounter::create();
        scene->addChild(counter);
        counter->scheduleUpdate();
        Director::getInstance()->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        ++backgrounds;
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        ++foregrounds;
        Director::getInstance()->startAnimation();
    }
    bool launchSucceeds = true;
    // Belongs to the scene, so it is good only as long as that scene lives. Once run() has emptied
    // the scene stack it must not be used.
    UpdateCounter* counter = nullptr;
    int launches = 0, backgrounds = 0, foregrounds = 0;
};

SDL_Event windowEvent(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    return e;
}
}  // namespace

TEST_F(LoopTest, BackgroundAndForegroundEventsReachTheApplicationOnce) {
    // Constructing the application is enough to make it the current instance. The events are
    // handed to it directly below, without run().
    LoopApp app;
    EXPECT_EQ(Application::getInstance(), &app);
    struct Step {
        SDL_Event event;
        int backgrounds, foregrounds;
    };
    SDL_Event willBackground{}, didForeground{};
    willBackground.type = SDL_APP_WILLENTERBACKGROUND;
    didForeground.type = SDL_APP_DIDENTERFOREGROUND;
    // The expected numbers are running totals. Minimized and then hidden both mean the background,
    // so the second must leave the total at 1; restored and shown pair up in the same way, and the
    // mobile events work on the same state.
    const Step steps[] = {
        {windowEvent(SDL_WINDOWEVENT_MINIMIZED), 1, 0},
        {windowEvent(SDL_WINDOWEVENT_HIDDEN), 1, 0},
        {windowEvent(SDL_WINDOWEVENT_RESTORED), 1, 1},
        {windowEvent(SDL_WINDOWEVENT_SHOWN), 1, 1},
        {willBackground, 2, 1},
        {didForeground, 2, 2},
    };
    for (const Step& s : steps) {
        app.handleEvent(&s.event);
        EXPECT_EQ(app.backgrounds, s.backgrounds);
        EXPECT_EQ(app.foregrounds, s.foregrounds);
    }
    EXPECT_FALSE(app.isInBackground());
    EXPECT_TRUE(Director::getInstance()->isAnimating());
}

TEST_F(LoopTest, RunLaunchesThenRunsTheRequestedFramesAndCleansUp) {
    // The fixture has a scene running already; it is cleared away so that run() does its own
    // launch from an empty stack.
    TestDriver::reset();
    LoopApp app;
    RunOptions options;
    options.headless = true;
    options.maxFrames = 12;
    std::string shot = std::string(QUILLANE_TEST_BINARY_DIR) + "/loop-run-shot.png";
    // A picture left by an earlier run would let the check below pass without a new one being
    // written.
    std::remove(shot.c_str());
    options.screenshotPath = shot;
    // The frame total keeps growing from one run to the next in this process, so each run is
    // measured by the difference.
    unsigned long framesBefore = Director::getInstance()->getTotalFrames();
    EXPECT_EQ(app.run(options), 0);
    EXPECT_EQ(app.launches, 1);
    EXPECT_EQ(Director::getInstance()->getTotalFrames() - framesBefore, 12u);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr) << "the stack is emptied when the loop ends";
    FILE* f = std::fopen(shot.c_str(), "rb");
    EXPECT_NE(f, nullptr) << "no screenshot written";
    if (f) std::fclose(f);
    std::remove(shot.c_str());

    // Zero must mean no frames at all and not a run without limit, and one is the shortest real
    // run. Both still launch and end normally.
    for (long count : {0L, 1L}) {
        SCOPED_TRACE(count);
        LoopApp again;
        options.maxFrames = count;
        options.screenshotPath.clear();
        framesBefore = Director::getInstance()->getTotalFrames();
        EXPECT_EQ(again.run(options), 0);
        EXPECT_EQ(Director::getInstance()->getTotalFrames() - framesBefore, static_cast<unsigned long>(count));
    }

    LoopApp failing;
    failing.launchSucceeds = false;
    EXPECT_NE(failing.run(options), 0);
}

TEST_F(LoopTest, RunStopsWhenTheProgramAsksToEnd) {
    TestDriver::reset();
    struct EndingApp : LoopApp {
        bool applicationDidFinishLaunching() override {
            LoopApp::applicationDidFinishLaunching();
            // The delay of 0.1 s is 6 frames; then the only scene is popped, which asks the loop
            // to end. The bound of 12 below leaves some slack, and the 1000 frames allowed only
            // keep a failed stop from running forever.
            counter->runAction(Sequence::create(
                DelayTime::create(0.1f), CallFunc::create([] { Director::getInstance()->popScene(); }), nullptr));
            return true;
        }
    } app;
    RunOptions options;
    options.headless = true;
    options.maxFrames = 1000;
    unsigned long framesBefore = Director::getInstance()->getTotalFrames();
    EXPECT_EQ(app.run(options), 0);
    EXPECT_LT(Director::getInstance()->getTotalFrames() - framesBefore, 12u);
    EXPECT_FALSE(Director::getInstance()->isEndRequested()) << "the request is consumed by the loop";
}

TEST_F(LoopTest, AWindowedRunGivenOnlyAnInvisibleDriverStopsBeforeItsFirstFrame) {
    // What SDL does when the display does not answer: it takes its offscreen driver, which no
    // one asked for by name.
    TestDriver::reset();
    LoopApp app;
    RunOptions options;
    options.maxFrames = 5;
    const unsigned long framesBefore = Director::getInstance()->getTotalFrames();
    // The variable is taken away just for this run, so that SDL chooses a driver by itself. It is
    // put back before the checks, because the second run below depends on it.
    unsetenv("SDL_VIDEODRIVER");
    const int code = app.run(options);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_NE(code, 0);
    // The refusal comes before the launch callback, so the application has built nothing that
    // would need cleaning up.
    EXPECT_EQ(app.launches, 0);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), framesBefore);
    EXPECT_NE(app.startFailure().find("no window could be opened"), std::string::npos) << app.startFailure();
    EXPECT_NE(app.startFailure().find("\"offscreen\""), std::string::npos) << app.startFailure();

    // Asked for by name, or headless, it runs.
    LoopApp asked;
    // The options are the same and still not headless; the one difference is that the environment
    // now names the driver.
    EXPECT_EQ(asked.run(options), 0);
    EXPECT_EQ(asked.launches, 1);
    EXPECT_TRUE(asked.startFailure().empty());
}

namespace {
/// A frame's worth of inputs far larger than a frame can deliver.
class FloodSource : public InputSource {
public:
    void eventsForFrame(long frame, std::vector<InputEvent>* out) override {
        // The whole flood lands in frame 1, so a loop that looked for a quit only between frames
        // would deliver all 200,000 inputs first.
        if (frame == 1) out->assign(200000, InputEvent::keyEvent(KeyCode::KEY_OTHER, true));
    }
};
}  // namespace

TEST_F(LoopTest, ATerminationSignalEndsTheRunInTheMiddleOfAFramesInput) {
    TestDriver::reset();
    LoopApp app;
    FloodSource flood;
    app.setInputSource(&flood);
    long delivered = 0;
    app.setInputObserver([&delivered](const InputEvent&) {
        if (++delivered == 1000) {
            // SDL by default turns this signal into a quit event, which the loop can notice only
            // when it looks for events between inputs.
            std::raise(SIGTERM);
            // Long enough that the loop looks for a quit before the next inputs.
            SDL_Delay(20);
        }
    });
    RunOptions options;
    options.headless = true;
    options.maxFrames = 10;
    EXPECT_EQ(app.run(options), 0);
    // A quit event still in the queue would end the next test's run early.
    SDL_FlushEvent(SDL_QUIT);
    // The signal is raised at input 1000, so fewer than 100 more may be delivered before the loop
    // stops.
    EXPECT_LT(delivered, 1100) << "the signal waited for the end of the frame's input";
    EXPECT_EQ(app.getFrameNumber(), 1) << "the frame whose input was cut short did not run";
}
