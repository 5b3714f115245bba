// A level on the desktop: pausing it (keys, focus loss, minimising) holds everything and loses
// no step; the keyboard plays it (arrows and WASD are swipes, R restarts); MENU asks before it
// throws a cut run away; a new window shape keeps the level as it is.
#include <SDL2/SDL.h>

#include "PlayfieldFixture.h"
#include "app/AppDelegate.h"
#include "screens/GameOverLayer.h"
#include "screens/PauseLayer.h"

namespace {

// The members are public because the tests' tables hold lambdas that work on a PauseAndKeysTest&,
// and some of those tables stand outside any test, where protected members of the fixture are out
// of reach.
class PauseAndKeysTest : public PlayfieldTest {
public:
    using PlayfieldTest::layer;
    // The base fixture is set up first and torn down first, so the application object outlives the
    // base's teardown. The event helpers below hand their made-up SDL events to this object.
    void SetUp() override {
        PlayfieldTest::SetUp();
        app = new AppDelegate(nullptr);
    }
    // Besides the usual cleanup this puts back what the tests change on the shared director. The
    // loop is started again in case a minimise stopped it, and the 640 by 1136 size returns after
    // a test that resized the window.
    void TearDown() override {
        PlayfieldTest::TearDown();
        delete app;
        tern::Director::getInstance()->startAnimation();
        tern::TestDriver::setUpHeadless(640, 1136);
    }

    // Sends the key past SDL, straight to the test driver. It costs two frames, one with the key
    // down and one after its release, which matters wherever steps or frames are counted.
    void key(tern::KeyCode code) {
        tern::TestDriver::keyPressed(code);
        tern::TestDriver::runFrames(1);
        tern::TestDriver::keyReleased(code);
        tern::TestDriver::runFrames(1);
    }
    // The two sizes are used by the resize event alone; the focus, minimise and restore events
    // leave them at 0. No frame runs here, so the caller sees what the event itself did.
    void window(Uint8 event, int w = 0, int h = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.data1 = w;
        e.window.data2 = h;
        app->handleEvent(&e);
    }
    /// A key pressed and let go on the keyboard, as SDL reports it, a frame each.
    void sdlKey(SDL_Keycode sym) {
        // Down and up are separate events with a frame after each, so an overlay opened by the
        // press is already there when the release arrives. All fields but the type and the key are
        // zero, which means no modifiers and no auto-repeat.
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = sym;
            app->handleEvent(&e);
            tern::TestDriver::runFrames(1);
        }
    }
    /// A gamepad button pressed and let go, as SDL reports it.
    void padButton(Uint8 button) {
        for (Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.cbutton.button = button;
            app->handleEvent(&e);
            tern::TestDriver::runFrames(1);
        }
    }
    /// The left mouse button pressed and let go over a design point.
    void click(tern::Vec2 design) {
        // SDL reports the mouse in window coordinates, so the design point is converted first.
        // This is done once, so the release lands on the same spot even when the press has moved
        // or removed the button.
        const tern::Vec2 at = tern::Director::getInstance()->getOpenGLView()->convertToWindow(design);
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<Sint32>(at.x);
            e.button.y = static_cast<Sint32>(at.y);
            app->handleEvent(&e);
            tern::TestDriver::runFrames(1);
        }
    }
    // A node's position is relative to its parent, so the parent does the conversion. The result
    // can go straight to click().
    tern::Vec2 centreOf(tern::Node* item) const { return item->getParent()->convertToWorldSpace(item->getPosition()); }
    // Measured from the top of the visible area, so it follows the height: with 1136 visible the
    // point is (320, 1096).
    tern::Vec2 menuButton() const {
        return tern::Vec2(320, tern::Director::getInstance()->getVisibleSize().height - 40);
    }
    // Looked up by tag at each call and null when no overlay is open. The plain pause overlay and
    // the question share the tag, so isQuestion() tells them apart. Call it again after each key,
    // since an answer can replace or remove the overlay.
    PauseLayer* pauseOverlay() const {
        return dynamic_cast<PauseLayer*>(layer->getChildByTag(PlayfieldTag::PauseOverlay));
    }
    // Copies the positions in the order of allBalls(), so two results can be compared as whole
    // vectors. That comparison is exact, without any tolerance.
    std::vector<tern::Vec2> ballPositions() const {
        std::vector<tern::Vec2> out;
        for (tern::PhysicsSprite* ball : allBalls()) out.push_back(ball->getPosition());
        return out;
    }

    /// Level 1 played from its start with the keys: the runner stops on the bottom wall, goes
    /// right, far enough that the cut leaves under a fifth of the field, and turns up into it.
    void startWinningCutWithKeys() {
        // The asserts in this helper return only from the helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        startLevel(1, /*freeze=*/false);
        // The balls wait at x 560, right of the coming cut, so the narrow right-hand strip is the
        // piece that stays and the wide left one is removed.
        parkBalls(tern::Vec2(560, 900));
        ASSERT_TRUE(runUntil([&] { return runnerVelocity().y == 0; }, 60));
        key(tern::KeyCode::KEY_RIGHT_ARROW);
        // The field spans x 32 to 608 and the cut's band reaches 20 to each side. A cut at 480
        // therefore leaves 500 to 608, which is 108 of 576 or 18.75 percent, under the fifth that
        // is needed. Turning up earlier would leave too much to win.
        ASSERT_TRUE(runUntil([&] { return runnerAt().x >= 480; }, 60));
        key(tern::KeyCode::KEY_UP_ARROW);
        ASSERT_TRUE(runUntil([&] { return cutInProgress(); }, 10));
    }

    // Owned by the fixture: made in SetUp, deleted in TearDown.
    AppDelegate* app = nullptr;
};

}  // namespace

// A reference run of 40 live frames is compared with runs from the same seed that are paused after
// 10 frames and resumed. Equal step counts and equal ball positions show that a pause neither
// drops a step nor adds one.
TEST_F(PauseAndKeysTest, EveryWayOfPausingHoldsTheLevelAndResumingLosesNoStep) {
    struct Case {
        const char* name;
        // Each pair takes the fixture as an argument and must leave the level paused or running,
        // whatever number of frames it needs; the loop below measures the frames instead of
        // assuming them.
        std::function<void(PauseAndKeysTest&)> pause;
        std::function<void(PauseAndKeysTest&)> resume;
    };
    const Case cases[] = {
        {"P", [](PauseAndKeysTest& t) { t.key(tern::KeyCode::KEY_P); },
         [](PauseAndKeysTest& t) { t.key(tern::KeyCode::KEY_P); }},
        {"Space, then Space on the focused resume button", [](PauseAndKeysTest& t) { t.key(tern::KeyCode::KEY_SPACE); },
         [](PauseAndKeysTest& t) { t.key(tern::KeyCode::KEY_SPACE); }},
        {"Pause (and the gamepad's Start)", [](PauseAndKeysTest& t) { t.key(tern::KeyCode::KEY_PAUSE); },
         [](PauseAndKeysTest& t) { t.key(tern::KeyCode::KEY_ENTER); }},
        {"Esc opens the overlay", [](PauseAndKeysTest& t) { t.key(tern::KeyCode::KEY_BACK); },
         [](PauseAndKeysTest& t) { t.key(tern::KeyCode::KEY_P); }},
        {"focus lost", [](PauseAndKeysTest& t) { t.window(SDL_WINDOWEVENT_FOCUS_LOST); },
         [](PauseAndKeysTest& t) {
             // Getting the focus back must not resume by itself. The three frames give a wrong
             // resume time to show before P ends the pause.
             t.window(SDL_WINDOWEVENT_FOCUS_GAINED);
             tern::TestDriver::runFrames(3);
             EXPECT_TRUE(t.layer->isPaused()) << "coming back waits for the player";
             t.key(tern::KeyCode::KEY_P);
         }},
        {"minimised", [](PauseAndKeysTest& t) { t.window(SDL_WINDOWEVENT_MINIMIZED); },
         [](PauseAndKeysTest& t) {
             // Restoring the window is treated like regaining the focus: the level stays paused
             // until the key.
             t.window(SDL_WINDOWEVENT_RESTORED);
             tern::TestDriver::runFrames(3);
             EXPECT_TRUE(t.layer->isPaused());
             t.key(tern::KeyCode::KEY_P);
         }},
    };
    // The same level, played for the same number of live frames without a pause.
    srand48(7);
    // The seed is set right before the level starts, here and in each case below, because the
    // balls' start depends on the random sequence. A random draw between the two calls would make
    // the runs differ.
    startLevel(1, /*freeze=*/false);
    tern::TestDriver::runFrames(40);
    const std::vector<tern::Vec2> unpaused = ballPositions();
    const long unpausedSteps = physicsFramesRun();
    tern::TestDriver::reset();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        srand48(7);
        startLevel(1, /*freeze=*/false);
        // The counter is not at zero once the level has started, so the steps of a case are
        // counted from here.
        const long startSteps = physicsFramesRun();
        tern::TestDriver::runFrames(10);
        const long before = physicsFramesRun();
        c.pause(*this);
        ASSERT_TRUE(layer->isPaused());
        ASSERT_NE(pauseOverlay(), nullptr);
        EXPECT_EQ(pauseOverlay()->getHeading(), PauseLayer::kPausedHeading);
        // Taken after the pause helper has returned, since key() runs frames of its own and the
        // level has to stand still from this point on.
        const long atPause = physicsFramesRun();
        const std::vector<tern::Vec2> held = ballPositions();
        const tern::Vec2 runner = runnerAt();
        // With the director's loop running again, the 30 frames below test that the level itself
        // holds still, and not merely that nothing is being drawn.
        tern::Director::getInstance()->startAnimation();  // a minimised window draws nothing
        tern::TestDriver::runFrames(30);
        EXPECT_EQ(physicsFramesRun(), atPause) << "no physics while paused";
        EXPECT_EQ(ballPositions(), held);
        EXPECT_EQ(runnerAt(), runner);
        c.resume(*this);
        ASSERT_FALSE(layer->isPaused());
        EXPECT_EQ(pauseOverlay(), nullptr);
        // Live frames: the ten before, the frames of the pause key going down (the press
        // pauses before the frame runs), and those after resuming, to forty in all.
        const long live = physicsFramesRun() - startSteps;
        // Guards the subtraction below, which would ask for a negative number of frames if more
        // than 40 steps had already run.
        ASSERT_LE(live, 40) << "at most as many steps as frames not paused";
        ASSERT_GE(before - startSteps, 10);
        // Tops the run up to 40 live steps. If resuming let two frames through, live is 12 and 28
        // more follow; a way of resuming that takes another number of frames ends at the same
        // total.
        tern::TestDriver::runFrames(static_cast<int>(40 - live));
        // The reference is the counter's full value, while this side leaves out what was counted
        // before startSteps. The 1 taken off is that first step: 41 in the reference against 40
        // here.
        EXPECT_EQ(physicsFramesRun() - startSteps, unpausedSteps - 1) << "not one step lost or doubled";
        EXPECT_EQ(ballPositions(), unpaused) << "the balls are where an unpaused run leaves them";
        tern::TestDriver::reset();
    }
}

// Physics is not all that has to wait. This test watches an action on a child of the layer and the
// particles of a cut, neither of which shows in the step count.
TEST_F(PauseAndKeysTest, ParticlesAndActionsWaitWhilePaused) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1000));
    beginCutAt(300);  // the sparkles start with the cut
    tern::TestDriver::runFrames(5);
    ASSERT_TRUE(sparklesOn());
    auto* mover = tern::Node::create();
    layer->addChild(mover);
    // The move lasts a whole second so that it is still under way at the end of the test. A
    // finished move would stand still whether paused or not, and the last check could not succeed.
    mover->runAction(tern::MoveBy::create(1.f, tern::Vec2(100, 0)));
    tern::TestDriver::runFrames(6);
    key(tern::KeyCode::KEY_P);
    // Read after the key's own two frames, which already ran under the pause. The 20 frames that
    // follow must leave both values as they are.
    const float x = mover->getPositionX();
    const size_t particles = PlayfieldTestAccess::cutParticles(*layer).getParticleCount();
    tern::TestDriver::runFrames(20);
    EXPECT_FLOAT_EQ(mover->getPositionX(), x);
    EXPECT_EQ(PlayfieldTestAccess::cutParticles(*layer).getParticleCount(), particles);
    key(tern::KeyCode::KEY_P);
    tern::TestDriver::runFrames(5);
    // Shows that the action was only held, not removed, by the pause.
    EXPECT_GT(mover->getPositionX(), x);
}

TEST_F(PauseAndKeysTest, KeysAreSwipesOnePerPress) {
    startLevel(1);
    tern::TestDriver::runFrames(5);
    // The rows alternate between the horizontal and the vertical axis, so each key turns the
    // runner off the heading of the row before and none merely repeats or reverses it. Arrows and
    // letters are mixed, and each direction comes up once for either set.
    const struct {
        tern::KeyCode key;
        cpVect velocity;
    } cases[] = {
        {tern::KeyCode::KEY_RIGHT_ARROW, cpv(500, 0)}, {tern::KeyCode::KEY_UP_ARROW, cpv(0, 500)},
        {tern::KeyCode::KEY_A, cpv(-500, 0)},          {tern::KeyCode::KEY_S, cpv(0, -500)},
        {tern::KeyCode::KEY_D, cpv(500, 0)},           {tern::KeyCode::KEY_W, cpv(0, 500)},
        {tern::KeyCode::KEY_LEFT_ARROW, cpv(-500, 0)}, {tern::KeyCode::KEY_DOWN_ARROW, cpv(0, -500)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        // The runner is put back at rest before each key, so the velocity read below comes from
        // this press and not from the one before.
        placeRunner(tern::Vec2(320, 500), cpvzero);
        tern::TestDriver::keyPressed(c.key);
        // Read with no frame in between: the press itself steers, not the next update.
        EXPECT_EQ(runnerVelocity().x, c.velocity.x);
        EXPECT_EQ(runnerVelocity().y, c.velocity.y);
        tern::TestDriver::keyReleased(c.key);
    }
    // A paused level does not steer.
    placeRunner(tern::Vec2(320, 10), cpvzero);
    key(tern::KeyCode::KEY_P);
    tern::TestDriver::keyPressed(tern::KeyCode::KEY_RIGHT_ARROW);
    // The runner was placed at rest, so a key that got through the pause would show here as 500.
    EXPECT_EQ(runnerVelocity().x, 0);
}

TEST_F(PauseAndKeysTest, AWholeCutPlayedFromTheKeyboardWinsLevelOne) {
    ASSERT_NO_FATAL_FAILURE(startWinningCutWithKeys());
    // The result is kept in a variable and asserted afterwards. 200 frames is only the limit; the
    // loop ends as soon as the level is over.
    const bool stopped = runUntil([&] { return levelOver(); }, 200);
    ASSERT_TRUE(stopped);
    ASSERT_NE(resultOverlay(), nullptr);
    EXPECT_TRUE(resultOverlay()->getIsWin());
    // Agrees with the geometry of the helper: a strip of at most 18.75 percent remains, so at
    // least 81.25 percent is cleared.
    EXPECT_GE(clearedPercent(), 80);
    // Enter on the result overlay, once it shows, takes the next level.
    tern::TestDriver::runSeconds(2.5f);
    // Capturing starts only now, so the line looked for below must come from Enter and not from
    // anything the level logged before.
    tern::LogCapture log;
    key(tern::KeyCode::KEY_ENTER);
    EXPECT_TRUE(log.contains("onNextMenu"));
    EXPECT_EQ(GameManager::getInstance()->getLevel(), 2);
}

TEST_F(PauseAndKeysTest, RRestartsTheLevelFromPlayAndFromThePause) {
    for (bool fromPause : {false, true}) {
        SCOPED_TRACE(fromPause ? "from the pause overlay" : "in play");
        startLevel(1);
        // A field smaller than the whole one makes this a cut run, which is what brings up the
        // question. Without it R would restart at once.
        setField({{100, 100}, {540, 100}, {540, 700}, {100, 700}}, 640 * 900);
        if (fromPause) key(tern::KeyCode::KEY_P);
        key(tern::KeyCode::KEY_R);
        // The cut run is asked about first; the answer "Restart" restarts.
        ASSERT_TRUE(pauseOverlay() && pauseOverlay()->isQuestion());
        // The question opens with the focus on Stay, so one step to the left is needed before
        // Enter takes the way out.
        key(tern::KeyCode::KEY_LEFT_ARROW);
        key(tern::KeyCode::KEY_ENTER);
        EXPECT_FALSE(layer->isPaused());
        // Both the percentage and the score text are checked, since the text could go on showing
        // the old run after the field was reset.
        EXPECT_FLOAT_EQ(clearedPercent(), 0.f) << "a whole field again";
        EXPECT_EQ(scoreText(), "0.0");
        tern::TestDriver::reset();
    }
}

namespace {

// The ways out of a level, each played with real SDL events through the application.
struct WayOut {
    const char* name;
    // Takes the fixture as an argument because the table is built once and outlives the fixture of
    // the test that first asked for it. It plays the whole way, including opening the overlay
    // where one is needed first.
    std::function<void(PauseAndKeysTest&)> take;
    bool restarts;  // else it leaves for level selection
};

const std::vector<WayOut>& waysOut() {
    static const std::vector<WayOut> ways = {
        {"Esc twice",
         [](PauseAndKeysTest& t) {
             // The first press opens the pause overlay and the second is the request to leave. On
             // an untouched level that second press leaves; on a cut run it brings up the
             // question.
             t.sdlKey(SDLK_ESCAPE);
             t.sdlKey(SDLK_ESCAPE);
         },
         false},
        {"the back key twice",
         [](PauseAndKeysTest& t) {
             t.sdlKey(SDLK_AC_BACK);
             t.sdlKey(SDLK_AC_BACK);
         },
         false},
        {"the gamepad's B twice",
         [](PauseAndKeysTest& t) {
             t.padButton(SDL_CONTROLLER_BUTTON_B);
             t.padButton(SDL_CONTROLLER_BUTTON_B);
         },
         false},
        {"MENU", [](PauseAndKeysTest& t) { t.click(t.menuButton()); }, false},
        {"the pause overlay's level selection button",
         [](PauseAndKeysTest& t) {
             // The button exists only while the overlay is open, so the pause must come first. The
             // overlay is looked up when the lambda runs, never stored in the table.
             t.sdlKey(SDLK_p);
             t.click(t.centreOf(t.pauseOverlay()->getLeaveButton()));
         },
         false},
        {"the pause overlay's restart button",
         [](PauseAndKeysTest& t) {
             t.sdlKey(SDLK_p);
             t.click(t.centreOf(t.pauseOverlay()->getRestartButton()));
         },
         true},
        {"R", [](PauseAndKeysTest& t) { t.sdlKey(SDLK_r); }, true},
        {"R on the pause overlay",
         [](PauseAndKeysTest& t) {
             t.sdlKey(SDLK_p);
             t.sdlKey(SDLK_r);
         },
         true},
    };
    return ways;
}

}  // namespace

// Each way is played twice, on an untouched level and on a cut one. The pair shows that the
// question depends on there being a run to lose, not on the key or button used.
TEST_F(PauseAndKeysTest, EveryWayOutOfACutRunAsksFirstAndAnUntouchedOneGoesAtOnce) {
    for (const WayOut& way : waysOut()) {
        for (bool cut : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (cut ? ", mid-run" : ", nothing cut"));
            startLevel(1);
            layer->retain();  // leaving frees the scene; it is asked about afterwards
            // Brings the top of the field down to 700. With a height of 1136 that leaves 668 of
            // the original 1072 units, so the cleared share lies between 0 and 100 percent, as
            // checked below.
            if (cut) setField({{32, 32}, {608, 32}, {608, 700}, {32, 700}});
            way.take(*this);
            if (!cut) {
                // As before there was a question: gone or started again at once.
                EXPECT_EQ(pauseOverlay(), nullptr);
                // A restart stays in the level, so it must be neither over nor paused. Any other
                // way ends it.
                if (way.restarts) {
                    EXPECT_FALSE(levelOver());
                    EXPECT_FALSE(layer->isPaused());
                } else {
                    EXPECT_TRUE(levelOver()) << "left the level";
                }
            } else {
                ASSERT_NE(pauseOverlay(), nullptr);
                EXPECT_TRUE(pauseOverlay()->isQuestion());
                // The heading tells which question was asked; a restart that asked about leaving
                // would pass all the other checks here.
                EXPECT_EQ(pauseOverlay()->getHeading(),
                          way.restarts ? PauseLayer::kRestartHeading : PauseLayer::kLeaveHeading);
                EXPECT_TRUE(layer->isPaused());
                EXPECT_FALSE(levelOver());
                EXPECT_LT(clearedPercent(), 100.f);
                EXPECT_GT(clearedPercent(), 0.f) << "the run is still there while it asks";
            }
            // Balances the retain above and comes before the reset, so that the layer can be freed
            // before the next round starts its own.
            layer->release();
            tern::TestDriver::reset();
        }
    }
}

// Crosses every way of asking with every answer, 3 by 9, each on a fresh level. What is expected
// follows from three flags alone: whether the answer goes, whether the question was about a
// restart, and whether it was asked from the pause overlay.
TEST_F(PauseAndKeysTest, TheQuestionsAnswersFromKeysGamepadAndMouse) {
    struct Answer {
        const char* name;
        std::function<void(PauseAndKeysTest&)> give;
        // True when the answer accepts the question, false when the player stays.
        bool goes;
    };
    const Answer answers[] = {
        {"Esc", [](PauseAndKeysTest& t) { t.sdlKey(SDLK_ESCAPE); }, false},
        {"the gamepad's B", [](PauseAndKeysTest& t) { t.padButton(SDL_CONTROLLER_BUTTON_B); }, false},
        {"Enter on the focus it starts with", [](PauseAndKeysTest& t) { t.sdlKey(SDLK_RETURN); }, false},
        {"A on the focus it starts with", [](PauseAndKeysTest& t) { t.padButton(SDL_CONTROLLER_BUTTON_A); }, false},
        {"P and Space do not answer, then Esc",
         [](PauseAndKeysTest& t) {
             // These three normally switch the pause on and off. On the question they must do
             // nothing, since resuming here would close it without an answer.
             t.sdlKey(SDLK_p);
             t.sdlKey(SDLK_PAUSE);
             t.padButton(SDL_CONTROLLER_BUTTON_START);
             EXPECT_TRUE(t.pauseOverlay() && t.pauseOverlay()->isQuestion()) << "still asking";
             t.sdlKey(SDLK_ESCAPE);
         },
         false},
        {"a click on Stay", [](PauseAndKeysTest& t) { t.click(t.centreOf(t.pauseOverlay()->getStayButton())); }, false},
        {"left, then Enter",
         [](PauseAndKeysTest& t) {
             // Moves off Stay to the other button, then presses it. Enter alone, tested above,
             // stays.
             t.sdlKey(SDLK_LEFT);
             t.sdlKey(SDLK_RETURN);
         },
         true},
        {"the d-pad left, then A",
         [](PauseAndKeysTest& t) {
             t.padButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
             t.padButton(SDL_CONTROLLER_BUTTON_A);
         },
         true},
        {"a click on the way out", [](PauseAndKeysTest& t) { t.click(t.centreOf(t.pauseOverlay()->getGoButton())); },
         true},
    };
    // Asked from play (MENU, R) and from the pause overlay (Esc twice): staying goes back there.
    struct Asking {
        const char* name;
        std::function<void(PauseAndKeysTest&)> ask;
        // Where staying must lead: back to the pause overlay if true, straight back into play if
        // not.
        bool fromPause;
        bool restarts;
    };
    const Asking askings[] = {
        {"MENU in play", [](PauseAndKeysTest& t) { t.click(t.menuButton()); }, false, false},
        {"Esc twice",
         [](PauseAndKeysTest& t) {
             t.sdlKey(SDLK_ESCAPE);
             t.sdlKey(SDLK_ESCAPE);
         },
         true, false},
        {"R in play", [](PauseAndKeysTest& t) { t.sdlKey(SDLK_r); }, false, true},
    };
    for (const Asking& asking : askings) {
        for (const Answer& answer : answers) {
            SCOPED_TRACE(std::string(asking.name) + ", answered with " + answer.name);
            startLevel(1);
            layer->retain();
            setField({{32, 32}, {608, 32}, {608, 700}, {32, 700}});
            // Remembered before asking, so that staying can be shown to give back exactly the same
            // run.
            const float cleared = clearedPercent();
            asking.ask(*this);
            ASSERT_TRUE(pauseOverlay() && pauseOverlay()->isQuestion());
            // The focus has to start on the harmless answer, so a hasty Enter or A keeps the run.
            // The keyboard and gamepad answers in the table rely on this start.
            ASSERT_EQ(pauseOverlay()->getMenu()->getFocusedItem(), pauseOverlay()->getStayButton());
            answer.give(*this);
            if (!answer.goes) {
                EXPECT_FALSE(levelOver());
                EXPECT_FLOAT_EQ(clearedPercent(), cleared) << "the run is kept";
                if (asking.fromPause) {
                    ASSERT_NE(pauseOverlay(), nullptr) << "back on the pause overlay";
                    EXPECT_FALSE(pauseOverlay()->isQuestion());
                    EXPECT_TRUE(layer->isPaused());
                } else {
                    EXPECT_EQ(pauseOverlay(), nullptr) << "back in play";
                    EXPECT_FALSE(layer->isPaused());
                }
            } else if (asking.restarts) {
                EXPECT_FALSE(levelOver());
                EXPECT_EQ(pauseOverlay(), nullptr);
                EXPECT_FLOAT_EQ(clearedPercent(), 0.f) << "a whole field again";
            } else {
                EXPECT_TRUE(levelOver());
                // The level counts as over at once, but the change of scene takes time, so the
                // scene below is looked for only after a second.
                tern::TestDriver::runSeconds(1.f);
                EXPECT_EQ(tern::Director::getInstance()->getRunningScene(), base) << "back on the scene below";
            }
            layer->release();
            tern::TestDriver::reset();
        }
    }
}

// The question protects a run that can still go on. Once the level has ended there is nothing to
// keep, so neither R nor Esc asks, even with a cut field.
TEST_F(PauseAndKeysTest, AnEndedLevelLeavesAndRestartsWithoutAQuestion) {
    startLevel(1);
    setField({{32, 32}, {608, 32}, {608, 700}, {32, 700}});
    layer->processStopGame(nullptr);  // lost, with the cut run on the field
    ASSERT_TRUE(levelOver());
    sdlKey(SDLK_r);
    EXPECT_EQ(pauseOverlay(), nullptr);
    EXPECT_FLOAT_EQ(clearedPercent(), 0.f) << "restarted at once";
    // The restart gave a whole field and a live level, so the field is cut and the level ended a
    // second time before Esc is tried.
    setField({{32, 32}, {608, 32}, {608, 700}, {32, 700}});
    layer->processStopGame(nullptr);
    // Leaving lets go of the scene while pauseOverlay() still reads the layer, hence the extra
    // reference until the end.
    layer->retain();
    sdlKey(SDLK_ESCAPE);
    EXPECT_EQ(pauseOverlay(), nullptr);
    tern::TestDriver::runSeconds(1.f);
    EXPECT_EQ(tern::Director::getInstance()->getRunningScene(), base) << "left at once";
    layer->release();
}

TEST_F(PauseAndKeysTest, ANewWindowShapeMidCutKeepsTheLevelAsItIs) {
    tern::GLView* view = tern::Director::getInstance()->getOpenGLView();
    // Applies the application's own limits, so the view handles the odd shapes below as it does in
    // the game. The last line of the test sets the range to 0, 0 again.
    view->setVisibleAspectRange(AppDelegate::kNarrowestAspect, AppDelegate::kWidestAspect);
    ASSERT_NO_FATAL_FAILURE(startWinningCutWithKeys());
    tern::TestDriver::runFrames(5);
    ASSERT_FALSE(levelOver());

    // From here to the loop the state in mid-cut is recorded. Every size is compared with this one
    // record, so small changes cannot add up unnoticed from one resize to the next.
    const tern::Size laidOut = scene->getContentSize();
    const int level = GameManager::getInstance()->getLevel();
    const float area = fieldArea();
    const tern::Vec2 pathStart = pathCorners()[0];
    const long steps = physicsFramesRun();
    const std::vector<tern::Vec2> balls = ballPositions();
    for (const auto& size : {std::pair<int, int>{600, 500}, {1600, 900}, {1136, 640}}) {
        SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
        // No frame runs between the resize and the press of P, nor after the P that resumes at the
        // end of the round. The only frame drawn is a paused one, which is why the step count must
        // stay the same through all three sizes.
        window(SDL_WINDOWEVENT_RESIZED, size.first, size.second);
        tern::TestDriver::keyPressed(tern::KeyCode::KEY_P);  // held while the window is looked at
        tern::TestDriver::runFrames(1);
        ASSERT_EQ(tern::Director::getInstance()->getRunningScene(), scene);
        EXPECT_EQ(scene->getGameLayer(), layer);
        EXPECT_EQ(scene->getContentSize(), laidOut);
        EXPECT_EQ(view->getShownSize(), laidOut);
        EXPECT_EQ(GameManager::getInstance()->getLevel(), level);
        EXPECT_FLOAT_EQ(fieldArea(), area);
        // One corner means the cut is still its first straight leg; the resize has neither dropped
        // the path nor laid a turn.
        ASSERT_EQ(pathCorners().size(), 1u);
        EXPECT_EQ(pathCorners()[0], pathStart);
        EXPECT_EQ(physicsFramesRun(), steps) << "a resize is no step";
        EXPECT_EQ(ballPositions(), balls);
        tern::TestDriver::keyPressed(tern::KeyCode::KEY_P);
    }
    // And the cut goes on to win, at the new size.
    ASSERT_TRUE(runUntil([&] { return levelOver(); }, 200));
    ASSERT_NE(resultOverlay(), nullptr);
    EXPECT_TRUE(resultOverlay()->getIsWin());
    view->setVisibleAspectRange(0, 0);
}

// The level is started by hand here because the focus must go while the fade is still running,
// before the level's scene is the director's running one.
TEST_F(PauseAndKeysTest, LosingTheFocusWhileALevelFadesInPausesIt) {
    GameManager::getInstance()->selectCurrentLevel(1);
    base = tern::Scene::create();
    tern::Director::getInstance()->runWithScene(base);
    // Lets the scene below become the running one before another is pushed over it.
    tern::TestDriver::runFrames(1);
    // The fixture's own members are filled in, since helpers such as pauseOverlay() read the level
    // through them.
    scene = MainScene::create();
    layer = scene->getGameLayer();
    tern::Director::getInstance()->pushScene(tern::TransitionFade::create(0.5f, scene));
    // Five frames are well short of the half second the fade takes, so the transition is still the
    // running scene, as the next check makes sure.
    tern::TestDriver::runFrames(5);
    ASSERT_NE(tern::Director::getInstance()->getRunningScene(), scene) << "still fading";
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_TRUE(layer->isPaused());
    const long steps = physicsFramesRun();
    // Long enough for the fade to end. The level becoming the running scene must not undo the
    // pause it was given during the fade.
    tern::TestDriver::runSeconds(1.f);
    EXPECT_EQ(physicsFramesRun(), steps) << "no physics after the fade either";
    EXPECT_EQ(tern::Director::getInstance()->getRunningScene(), scene);
    EXPECT_TRUE(layer->isPaused()) << "the level arrives paused, overlay and all";
    EXPECT_NE(pauseOverlay(), nullptr);
}

namespace {

// A gamepad that SDL itself reports, plugged in and out while the game runs: its presses come
// to the game the way a real one's do, through SDL's game-controller layer.
class VirtualGamepad {
public:
    VirtualGamepad() {
        // SDL drops a pad's presses while none of its windows has the keyboard, and the
        // offscreen window never has it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // SDL returns 0 for success. The result is kept because the destructor may quit the
        // subsystem only if this call started it.
        ready_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }
    // The order matters: the handle is closed and the device detached while the subsystem that
    // owns them is still up.
    ~VirtualGamepad() {
        unplug();
        if (ready_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    bool ready() const { return ready_; }
    // Axis and button counts cover SDL's whole controller enums, so an enum value can serve
    // directly as the raw index in set() and setAxis(). There are no hats; the d-pad is made of
    // buttons. If opening fails, index_ stays set and unplug() still detaches the device.
    bool plugIn() {
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index_ < 0) return false;
        joystick_ = SDL_JoystickOpen(index_);
        return joystick_ != nullptr;
    }
    // Closes the handle before the device disappears. Both members go back to their empty values,
    // so a second call does nothing and plugIn() can follow, which the test and the destructor
    // rely on.
    void unplug() {
        if (joystick_) SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
        index_ = -1;
    }
    // Changes the state of the pad only. The game hears of it when SDL next collects its events,
    // so a frame has to pass between down and up or the press is lost.
    void set(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
    }
    void setAxis(SDL_GameControllerAxis axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }

private:
    bool ready_ = false;
    // Negative while nothing is attached; 0 is a valid device index.
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

}  // namespace

TEST_F(PauseAndKeysTest, AVirtualGamepadPausesAsksStaysAndWorksAgainWhenPluggedBackIn) {
    VirtualGamepad pad;
    ASSERT_TRUE(pad.ready()) << SDL_GetError();
    tern::LogCapture log;
    // Looks for a line that begins with the text: searching backwards from position 0 can match
    // only at the very start.
    auto said = [&log](const std::string& start) {
        for (const std::string& line : log.lines())
            if (line.rfind(start, 0) == 0) return true;
        return false;
    };
    // Whatever SDL has queued goes through the application, a frame at a time, as the loop does.
    auto frames = [this](int n) {
        for (int i = 0; i < n; ++i) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) app->handleEvent(&e);
            tern::TestDriver::runFrames(1);
        }
    };
    // Both halves of the press get a frame of their own, so the release is a separate event.
    auto press = [&](SDL_GameControllerButton button) {
        pad.set(button, true);
        frames(1);
        pad.set(button, false);
        frames(1);
    };
    startLevel(1);
    setField({{32, 32}, {608, 32}, {608, 700}, {32, 700}});

    // The second round uses the same pad object after unplug(), to show that the game opens a pad
    // that comes back and leaves nothing behind from the first.
    for (int plugging = 0; plugging < 2; ++plugging) {
        SCOPED_TRACE(plugging ? "plugged in again" : "plugged in while the level runs");
        ASSERT_TRUE(pad.plugIn()) << SDL_GetError();
        // The arrival of the pad is itself an event; until the application has handled it, presses
        // would go nowhere.
        frames(2);
        EXPECT_TRUE(said("Gamepad connected")) << "the game opened it";
        // B pauses, B again asks (the run has cut something), B once more stays.
        press(SDL_CONTROLLER_BUTTON_B);
        ASSERT_TRUE(layer->isPaused());
        ASSERT_FALSE(pauseOverlay()->isQuestion());
        press(SDL_CONTROLLER_BUTTON_B);
        ASSERT_NE(pauseOverlay(), nullptr);
        EXPECT_TRUE(pauseOverlay()->isQuestion());
        press(SDL_CONTROLLER_BUTTON_B);
        ASSERT_NE(pauseOverlay(), nullptr);
        EXPECT_FALSE(pauseOverlay()->isQuestion()) << "B is Stay: back on the pause overlay";
        // A presses the focused resume button.
        press(SDL_CONTROLLER_BUTTON_A);
        EXPECT_FALSE(layer->isPaused());
        EXPECT_FALSE(levelOver());

        // Pulled out with the stick held right: nothing stays pressed, and the game goes on.
        pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
        // The held stick must reach the game before the pad is pulled, or there would be nothing
        // for the disconnect to let go of.
        frames(1);
        pad.unplug();
        // Emptied here so the disconnect line must be new, and again at the end of the round so
        // that the second round cannot find the first one's connect line.
        log.clear();
        frames(2);
        EXPECT_TRUE(said("Gamepad disconnected"));
        EXPECT_FALSE(layer->isPaused());
        log.clear();
    }
    // And on the question, A on the way out leaves.
    ASSERT_TRUE(pad.plugIn());
    frames(2);
    press(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(layer->isPaused());
    press(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(pauseOverlay() && pauseOverlay()->isQuestion());
    // Moves the focus from Stay to the way out, so that A now leaves instead of staying.
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    // Needed because A takes the level's scene away while levelOver() still has to read the layer.
    layer->retain();
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(levelOver());
    layer->release();
}
