// The one input path: SDL events become InputEvents, each passes the application's observer
// once and reaches the listeners; keys, the wheel, the gamepad, focus and window shapes.
#include <vector>

#include <SDL2/SDL.h>

#include "RunningSceneFixture.h"

using namespace tern;

namespace {

// Feeds hand-built SDL events to an application and compares what comes out at three places: the
// input observer, a keyboard listener on the running scene, and the application's own focus and
// background callbacks. The fixture records each of these in a vector, so a test can check order
// and count as well as content. The last tests send window sizes through the same input path and
// check how the view maps, letterboxes and draws the visible area. They change the shared view,
// which TearDown sets back.
class FocusApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    void applicationDidLoseFocus() override { calls.push_back("focus lost"); }
    void applicationDidGainFocus() override { calls.push_back("focus gained"); }
    std::vector<std::string> calls;
};

class InputDispatchTest : public RunningSceneFixture {
protected:
    void SetUp() override {
        // The base fixture goes first: the listener below is attached to its scene and is heard
        // through that scene's place in the running graph.
        RunningSceneFixture::SetUp();
        auto* l = EventListenerKeyboard::create();
        l->onKeyPressed = [this](KeyCode c, Event*) { keys.emplace_back(c, true); };
        l->onKeyReleased = [this](KeyCode c, Event*) { keys.emplace_back(c, false); };
        l->onScroll = [this](float steps, Event*) { scrolls.push_back(steps); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
        app.setInputObserver([this](const InputEvent& e) { observed.push_back(e); });
    }
    void TearDown() override {
        RunningSceneFixture::TearDown();
        // Tests here resize the window and narrow the aspect range on the shared view, so both are
        // set again for whichever test runs next.
        TestDriver::setUpHeadless(640, 1136);
        Director::getInstance()->getOpenGLView()->setVisibleAspectRange(0, 0);
    }

    // mod carries the modifier keys held with the key, which is how Alt+Return is told from plain
    // Return.
    static SDL_Event keyEvent(Uint32 type, SDL_Keycode code, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = code;
        e.key.keysym.mod = mod;
        return e;
    }
    static SDL_Event windowEvent(Uint8 event, int w = 0, int h = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.data1 = w;
        e.window.data2 = h;
        return e;
    }
    static SDL_Event padButton(Uint32 type, Uint8 button) {
        SDL_Event e{};
        e.type = type;
        // Buttons, axes and the removal event share the device id 7, so that unplugging refers to
        // the pad whose stick is leaning.
        e.cbutton.which = 7;
        e.cbutton.button = button;
        return e;
    }
    // SDL reports an axis as a signed 16-bit value, from -32768 to 32767, with 0 at rest.
    static SDL_Event padAxis(Uint8 axis, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = 7;
        e.caxis.axis = axis;
        e.caxis.value = value;
        return e;
    }

    FocusApp app;
    std::vector<std::pair<KeyCode, bool>> keys;
    std::vector<float> scrolls;
    std::vector<InputEvent> observed;
};

using K = std::pair<KeyCode, bool>;

/// Fills its content size with one colour.
class SolidNode : public Node {
public:
    static SolidNode* create(const Color4F& color, const Size& size) {
        return createAutoreleased<SolidNode>(color, size);
    }
    bool init(const Color4F& color, const Size& size) {
        if (!Node::init()) return false;
        color_ = color;
        setContentSize(size);
        return true;
    }
    // Drawing is only queued here; the callback runs when the renderer gets to the command. It
    // captures this and reads the content size at that moment, so the node must still be alive
    // then.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t) override {
        command_.init(getGlobalZOrder(), transform);
        command_.func = [this] {
            const Size s = getContentSize();
            // Corners run counter-clockwise from the node's origin at the bottom left.
            const Vec2 corners[4] = {Vec2(0, 0), Vec2(s.width, 0), Vec2(s.width, s.height), Vec2(0, s.height)};
            DrawPrimitives::drawSolidPoly(corners, 4, color_);
        };
        renderer->addCommand(&command_);
    }

private:
    // The renderer is handed the address of this command, so it is a member and not a local of
    // draw.
    CustomCommand command_;
    Color4F color_;
};

}  // namespace

TEST_F(InputDispatchTest, KeysMapToTheEngineCodes) {
    // Several keys share one code: Escape and the Android back key both give KEY_BACK, and Return
    // and keypad Enter both give KEY_ENTER. Alt turns Return into KEY_F11. A key without a code of
    // its own, such as Q, still arrives, as KEY_OTHER.
    const struct {
        SDL_Keycode sym;
        Uint16 mod;
        KeyCode expected;
    } cases[] = {
        {SDLK_ESCAPE, 0, KeyCode::KEY_BACK},
        {SDLK_AC_BACK, 0, KeyCode::KEY_BACK},
        {SDLK_p, 0, KeyCode::KEY_P},
        {SDLK_PAUSE, 0, KeyCode::KEY_PAUSE},
        {SDLK_SPACE, 0, KeyCode::KEY_SPACE},
        {SDLK_RETURN, 0, KeyCode::KEY_ENTER},
        {SDLK_KP_ENTER, 0, KeyCode::KEY_ENTER},
        {SDLK_RETURN, KMOD_LALT, KeyCode::KEY_F11},
        {SDLK_F11, 0, KeyCode::KEY_F11},
        {SDLK_w, 0, KeyCode::KEY_W},
        {SDLK_a, 0, KeyCode::KEY_A},
        {SDLK_s, 0, KeyCode::KEY_S},
        {SDLK_d, 0, KeyCode::KEY_D},
        {SDLK_r, 0, KeyCode::KEY_R},
        {SDLK_m, 0, KeyCode::KEY_M},
        {SDLK_PAGEUP, 0, KeyCode::KEY_PAGE_UP},
        {SDLK_PAGEDOWN, 0, KeyCode::KEY_PAGE_DOWN},
        {SDLK_LEFT, 0, KeyCode::KEY_LEFT_ARROW},
        {SDLK_q, 0, KeyCode::KEY_OTHER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        // Emptied for each case, so that a size of 1 below proves one press per key event.
        keys.clear();
        SDL_Event down = keyEvent(SDL_KEYDOWN, c.sym, c.mod);
        app.handleEvent(&down);
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0], K(c.expected, true));
    }
}

TEST_F(InputDispatchTest, HeldKeyRepeatsAreNotNewPresses) {
    SDL_Event down = keyEvent(SDL_KEYDOWN, SDLK_LEFT);
    app.handleEvent(&down);
    // SDL marks the key-downs it generates for a held key with a non-zero repeat. Three downs and
    // one up must therefore give two entries, a press and a release.
    down.key.repeat = 1;
    app.handleEvent(&down);
    app.handleEvent(&down);
    SDL_Event up = keyEvent(SDL_KEYUP, SDLK_LEFT);
    app.handleEvent(&up);
    EXPECT_EQ(keys, (std::vector<K>{{KeyCode::KEY_LEFT_ARROW, true}, {KeyCode::KEY_LEFT_ARROW, false}}));
}

TEST_F(InputDispatchTest, WheelStepsReachScrollListenersWithTheirSign) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    app.handleEvent(&e);
    e.wheel.y = -1;
    app.handleEvent(&e);
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling reports the other sign
    e.wheel.y = -3;
    app.handleEvent(&e);
    // No vertical movement means no call at all, not a call with 0, so the list below stays at
    // three entries.
    e.wheel.y = 0;  // sideways only
    e.wheel.x = 4;
    app.handleEvent(&e);
    EXPECT_EQ(scrolls, (std::vector<float>{2.f, -1.f, 3.f}));
}

TEST_F(InputDispatchTest, EveryInputPassesTheObserverOnceInOrder) {
    // Starts from a known window size, so that 600 by 1000 below is a real change.
    TestDriver::setUpHeadless(640, 1136);
    // Nine events give six inputs. The second resize report, the second focus loss, and the hide
    // that follows the minimise each repeat a state already reported, so they reach neither the
    // observer nor the application.
    SDL_Event events[] = {
        keyEvent(SDL_KEYDOWN, SDLK_p),
        windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 600, 1000),
        windowEvent(SDL_WINDOWEVENT_RESIZED, 600, 1000),  // the same resize, reported again
        windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
        windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
        windowEvent(SDL_WINDOWEVENT_MINIMIZED),
        windowEvent(SDL_WINDOWEVENT_HIDDEN),
        windowEvent(SDL_WINDOWEVENT_RESTORED),
        windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
    };
    for (const SDL_Event& e : events) app.handleEvent(&e);
    const std::vector<InputEvent> expected = {
        InputEvent::keyEvent(KeyCode::KEY_P, true),       InputEvent::windowSize(600, 1000),
        InputEvent::simple(InputEvent::Kind::FocusLost),  InputEvent::simple(InputEvent::Kind::Background),
        InputEvent::simple(InputEvent::Kind::Foreground), InputEvent::simple(InputEvent::Kind::FocusGained),
    };
    EXPECT_EQ(observed, expected);
    // The application hears the same four changes of state in the same order; the key and the
    // resize have no callback here.
    EXPECT_EQ(app.calls, (std::vector<std::string>{"focus lost", "background", "foreground", "focus gained"}));
    EXPECT_EQ(Director::getInstance()->getOpenGLView()->getFrameSize(), Size(600, 1000));
}

TEST_F(InputDispatchTest, GamepadButtonsAndStickArriveAsKeys) {
    // On the X axis, 20000 presses right, 12000 and 30000 keep it pressed, and 1000 releases it.
    // The press and release limits thus differ: a value such as 12000 does not let go of a held
    // direction, which prevents chatter near a single limit. Y is negative when the stick is
    // pushed up, so -32768, the extreme that has no positive counterpart in 16 bits, must give the
    // up arrow.
    SDL_Event events[] = {
        padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_UP),
        padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_UP),
        padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A),
        padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B),
        padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START),
        padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_X),  // no meaning: nothing
        // The stick: leaning right presses once, wobbling in the dead band changes nothing,
        // coming back lets go; a lean straight from right to left is a release and a press.
        padAxis(SDL_CONTROLLER_AXIS_LEFTX, 20000), padAxis(SDL_CONTROLLER_AXIS_LEFTX, 12000),
        padAxis(SDL_CONTROLLER_AXIS_LEFTX, 30000), padAxis(SDL_CONTROLLER_AXIS_LEFTX, 1000),
        padAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768), padAxis(SDL_CONTROLLER_AXIS_LEFTX, 25000),
        padAxis(SDL_CONTROLLER_AXIS_LEFTX, -25000),
        padAxis(SDL_CONTROLLER_AXIS_RIGHTX, 32000),  // the right stick steers nothing
    };
    for (const SDL_Event& e : events) app.handleEvent(&e);
    EXPECT_EQ(keys, (std::vector<K>{
                        {KeyCode::KEY_UP_ARROW, true},
                        {KeyCode::KEY_UP_ARROW, false},
                        {KeyCode::KEY_ENTER, true},
                        {KeyCode::KEY_BACK, true},
                        {KeyCode::KEY_PAUSE, true},
                        {KeyCode::KEY_RIGHT_ARROW, true},
                        {KeyCode::KEY_RIGHT_ARROW, false},
                        {KeyCode::KEY_UP_ARROW, true},
                        {KeyCode::KEY_RIGHT_ARROW, true},
                        {KeyCode::KEY_RIGHT_ARROW, false},
                        {KeyCode::KEY_LEFT_ARROW, true},
                    }));
    // Unplugging lets go of what the stick held.
    keys.clear();
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 7;
    app.handleEvent(&removed);
    // When the pad goes, left was held on X and up on Y. Both are released, X first, so no
    // direction stays pressed without a device to release it.
    EXPECT_EQ(keys, (std::vector<K>{{KeyCode::KEY_LEFT_ARROW, false}, {KeyCode::KEY_UP_ARROW, false}}));
}

TEST_F(InputDispatchTest, AControllerThatCannotBeOpenedIsLoggedNotFatal) {
    LogCapture capture;
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    added.cdevice.which = 99;  // no such device
    app.handleEvent(&added);
    bool said = false;
    // rfind with position 0 matches only at the start of the line, so this is a prefix test. The
    // results are or-ed together because other lines may be logged too.
    for (const std::string& line : capture.lines()) said |= line.rfind("Gamepad 99 could not be opened", 0) == 0;
    EXPECT_TRUE(said);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), scene);
}

// The visible area keeps a shape between the narrowest and widest aspect; the window shows it
// in its largest centred part, and input in the bars lands outside the design area.
TEST_F(InputDispatchTest, WindowShapesAreLetterboxedWithinTheAspectRange) {
    // For 600x500 the aspect 1.2 exceeds 2:3, so the full height is used and the width is 500 * 2
    // / 3 = 333.3. Each side bar is (600 - 333.3) / 2 = 133.3 wide, written as 300 - 500 / 3. The
    // design width stays 640, so the visible height is 640 * 3 / 2 = 960. For 300x1400 the aspect
    // 0.21 is below 9:21, so the full width is used and the height is 300 * 21 / 9 = 700, starting
    // at 350.
    const struct {
        int width, height;
        float visibleHeight;
        float viewX, viewY, viewW, viewH;  // the shown area in window points
    } cases[] = {
        {640, 1136, 1136.f, 0, 0, 640, 1136},                    // in range: the whole window
        {600, 500, 960.f, 300 - 500 / 3.f, 0, 1000 / 3.f, 500},  // too wide: 2:3, bars left and right
        {1600, 900, 960.f, 500, 0, 600, 900},
        {1136, 640, 960.f, 568 - 640 / 3.f, 0, 1280 / 3.f, 640},
        {300, 1400, 640 * 21 / 9.f, 0, 700 - 350, 300, 700},  // too narrow: 9:21, bars above and below
    };
    GLView* view = Director::getInstance()->getOpenGLView();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        view->setVisibleAspectRange(9.f / 21.f, 2.f / 3.f);
        app.dispatchInput(InputEvent::windowSize(c.width, c.height));
        EXPECT_FLOAT_EQ(view->getVisibleSize().width, 640.f);
        EXPECT_NEAR(view->getVisibleSize().height, c.visibleHeight, 0.01f);
        // The top-left and bottom-right corners of the shown area are the design corners.
        const Vec2 topLeft = view->convertToDesign(c.viewX, c.viewY);
        const Vec2 bottomRight = view->convertToDesign(c.viewX + c.viewW, c.viewY + c.viewH);
        EXPECT_NEAR(topLeft.x, 0.f, 0.05f);
        // Window y grows downwards and design y upwards, so the top of the shown area maps to the
        // visible height and its bottom to 0.
        EXPECT_NEAR(topLeft.y, c.visibleHeight, 0.05f);
        EXPECT_NEAR(bottomRight.x, 640.f, 0.05f);
        EXPECT_NEAR(bottomRight.y, 0.f, 0.05f);
        int x = 0, y = 0, w = 0, h = 0;
        view->getDrawableViewport(&x, &y, &w, &h);
        // The viewport is in whole pixels while the expected sizes can be fractions such as 333.3,
        // hence the tolerance of one.
        EXPECT_NEAR(w, c.viewW, 1.0);
        EXPECT_NEAR(h, c.viewH, 1.0);
    }
}

TEST_F(InputDispatchTest, BarsAreDrawnInTheBarColourAndTheSceneInsideThem) {
    GLView* view = Director::getInstance()->getOpenGLView();
    view->setVisibleAspectRange(9.f / 21.f, 2.f / 3.f);
    view->setBarColor(Color3B(10, 200, 30));
    // The resize comes before the new scene, because a scene takes its content size from the
    // visible area when it is created.
    app.dispatchInput(InputEvent::windowSize(1600, 900));
    // The scene laid out at the old size keeps it; a new one fills the new visible area.
    Scene* fresh = Scene::create();
    fresh->addChild(SolidNode::create(Color4F(1, 0, 0, 1), fresh->getContentSize()));
    Director::getInstance()->replaceScene(fresh);
    TestDriver::runFrames(2);
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = TestDriver::readFramebuffer(&w, &h);
    ASSERT_EQ(w, 1600);
    ASSERT_EQ(h, 900);
    auto at = [&](int x, int y) {
        // Four bytes per pixel, row after row; the fourth, alpha, is left out of the comparison.
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
        return Color3B(p[0], p[1], p[2]);
    };
    EXPECT_EQ(at(10, 450), Color3B(10, 200, 30)) << "left bar";
    EXPECT_EQ(at(1590, 450), Color3B(10, 200, 30)) << "right bar";
    EXPECT_EQ(at(800, 450), Color3B(255, 0, 0)) << "the scene";
    // At 900 high, 2:3 gives a width of 600, centred in 1600, so the scene spans x from 500 to
    // 1100. Column 505 is just inside it, while 10 and 1590 lie in the bars.
    EXPECT_EQ(at(505, 10), Color3B(255, 0, 0)) << "the scene reaches its left edge";
}
