// The window and the fixed-width design: 640 design units across whatever the window's size,
// SDL mouse, finger and key events turned into design-unit touches and engine keys, and where a
// desktop window is placed within the screen.
#include <vector>

#include <SDL2/SDL.h>

#include "RunningSceneFixture.h"

using namespace tern;

namespace {

// With no set-up of its own, a case after the first starts from the 640 x 1136 window that the
// previous tear-down left, so a case is free to rebuild the window at another size.
class ViewTest : public ::testing::Test {
protected:
    void TearDown() override {
        TestDriver::reset();
        TestDriver::setUpHeadless(640, 1136);
    }
};

/// An application that does nothing but carry handleEvent.
class EventOnlyApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

struct Sighting {
    int id;
    Vec2 where;
    char phase;
};

/// Records every touch that reaches the running scene.
std::vector<Sighting>* watchTouches(Scene* scene) {
    // Static, so that the returned pointer outlives the call and the capture-less lambdas can
    // reach the list. A second call empties the same list, so only one watcher can be used at a
    // time.
    static std::vector<Sighting> seen;
    seen.clear();
    auto* l = EventListenerTouchOneByOne::create();
    // The comma operator records the touch first and then yields true, which claims the touch;
    // without the claim its moves and its end would not be delivered to this listener.
    l->onTouchBegan = [](Touch* t, Event*) { return seen.push_back({t->getID(), t->getLocation(), 'b'}), true; };
    l->onTouchMoved = [](Touch* t, Event*) { seen.push_back({t->getID(), t->getLocation(), 'm'}); };
    l->onTouchEnded = [](Touch* t, Event*) { seen.push_back({t->getID(), t->getLocation(), 'e'}); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
    return &seen;
}

// Positions are window pixels with y growing downwards, as SDL reports them. A real mouse is 0 in
// `which`; SDL_TOUCH_MOUSEID marks a mouse event that SDL made up from a finger.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// In a motion event the state is a mask of the buttons held during the move, so it alone separates
// a drag from a hover.
SDL_Event mouseMotion(int x, int y, bool leftDown) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = leftDown ? SDL_BUTTON_LMASK : 0;
    return e;
}

// Unlike the mouse's pixels, x and y here are fractions of the window from 0 to 1, still measured
// from the top left.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = code;
    return e;
}

void expectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
}

}  // namespace

TEST_F(ViewTest, VisibleAreaIs640WideAndAsTallAsTheWindowsAspectGives) {
    // The heights are rarely whole: 320 x 480 gives 480 * 640 / 320 = 960, but 1080 x 1920 gives
    // about 1137.78 and the landscape 1136 x 640 about 360.56. The odd 641 x 1137 would show up a
    // scale rounded to whole numbers.
    const struct {
        int width, height;
    } windows[] = {{640, 1136}, {320, 480}, {1080, 1920}, {750, 1334}, {1136, 640}, {641, 1137}};
    Director* director = Director::getInstance();
    for (const auto& w : windows) {
        SCOPED_TRACE(testing::Message() << w.width << "x" << w.height);
        ASSERT_TRUE(TestDriver::setUpHeadless(w.width, w.height));
        float expectedHeight = static_cast<float>(w.height) * 640.f / static_cast<float>(w.width);
        Size visible = director->getVisibleSize();
        EXPECT_FLOAT_EQ(visible.width, 640.f);
        EXPECT_NEAR(visible.height, expectedHeight, 1e-3f);
        EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 1.f);
        EXPECT_EQ(director->getOpenGLView()->getFrameSize(), Size(float(w.width), float(w.height)));

        Scene* scene = Scene::create();
        EXPECT_EQ(scene->getContentSize(), visible);
        director->runWithScene(scene);
        TestDriver::runFrames(1);
        // The projection puts the top-right of the visible area at the top-right of the screen.
        Vec2 corner = director->getProjectionMatrix().transformPoint(Vec2(visible.width, visible.height));
        expectNear(corner, Vec2(1, 1));
        // Each pass drops its director and scene before the next window is made. After the last
        // pass TearDown resets once more, so two resets in a row must do no harm.
        TestDriver::reset();
    }
}

TEST_F(ViewTest, ResizeEventFollowsTheWindow) {
    EventOnlyApp app;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    // The window becomes half as wide and stays as tall. The width is still 640 units, so each
    // pixel is now worth two and the height doubles: 1136 * 640 / 320 = 2272.
    e.window.data1 = 320;
    e.window.data2 = 1136;
    app.handleEvent(&e);
    EXPECT_NEAR(Director::getInstance()->getVisibleSize().height, 2272.f, 1e-3f);
    EXPECT_FLOAT_EQ(Director::getInstance()->getVisibleSize().width, 640.f);
}

// A window manager puts a window's frame where the window asked to be, so a window as large
// as the usable area (a kept size: the area does not count the title bar) reaches past it.
TEST(WindowPlacement, TheFramedWindowIsBroughtWithinTheUsableArea) {
    using Rect = GLView::ScreenRect;
    const GLView::FrameExtents openbox{1, 20, 1, 5};
    const Rect screen{0, 0, 1280, 1024};
    const struct {
        const char* what;
        Rect window;
        GLView::FrameExtents frame;
        Rect area;
        Rect placed;
    } cases[] = {
        // Where the window manager put it, frame and all within the screen: left there.
        {"fits", {383, 91, 518, 921}, openbox, screen, {383, 91, 518, 921}},
        // A kept size as tall as the screen: shorter by the frame, the frame from the top.
        {"as tall as the screen", {352, 0, 576, 1024}, openbox, screen, {352, 20, 576, 999}},
        {"title bar off the top", {352, 12, 576, 999}, openbox, screen, {352, 20, 576, 999}},
        {"wider than the screen", {0, 100, 1400, 800}, openbox, screen, {1, 100, 1278, 800}},
        // A panel takes the top 30 rows: centred in what is left.
        {"below a panel", {352, 0, 576, 1000}, openbox, {0, 30, 1280, 994}, {352, 50, 576, 969}},
        {"second display", {1281, 0, 576, 1024}, openbox, {1280, 0, 1920, 1080}, {1281, 35, 576, 1024}},
        {"no frame", {0, 0, 1280, 1024}, {}, screen, {0, 0, 1280, 1024}},
        // Never below the smallest window: centred, though it cannot fit.
        {"area below the minimum", {100, 0, 320, 480}, openbox, {0, 0, 1280, 400}, {100, -32, 320, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect placed = GLView::placeWithinArea(c.window, c.frame, c.area, 320, 480);
        EXPECT_EQ(placed.x, c.placed.x);
        EXPECT_EQ(placed.y, c.placed.y);
        EXPECT_EQ(placed.width, c.placed.width);
        EXPECT_EQ(placed.height, c.placed.height);
    }
}

TEST_F(ViewTest, MouseAndFingersBecomeTouchesInDesignUnits) {
    ASSERT_TRUE(TestDriver::setUpHeadless(320, 568));  // half the design in each direction
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    TestDriver::runFrames(1);
    std::vector<Sighting>* seen = watchTouches(scene);
    EventOnlyApp app;

    SDL_Event events[] = {
        mouseButton(SDL_MOUSEBUTTONDOWN, 160, 284),
        mouseMotion(100, 0, false),  // no button: not a drag
        mouseMotion(0, 568, true),
        mouseButton(SDL_MOUSEBUTTONUP, 0, 568),
        mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID),  // SDL's copy of a finger
        finger(SDL_FINGERDOWN, 0, 0.25f, 0.75f),
        finger(SDL_FINGERUP, 0, 0.5f, 0.f),
    };
    // Events go straight to the application, past SDL's queue, so their order is exactly that of
    // the array. Of the seven, the hover and SDL's copy of the finger must leave no trace, which
    // makes five sightings.
    for (const SDL_Event& e : events) app.handleEvent(&e);

    // An assertion and not an expectation, because the lines below index the list up to 4.
    ASSERT_EQ(seen->size(), 5u);
    EXPECT_EQ((*seen)[0].id, 0);
    // One window pixel is two design units and y is flipped: (160, 284) doubles to (320, 568), and
    // 1136 - 568 is 568 again. The drag to the window's bottom left, (0, 568), therefore lands on
    // (0, 0).
    expectNear((*seen)[0].where, Vec2(320, 568));
    EXPECT_EQ((*seen)[1].phase, 'm');
    expectNear((*seen)[1].where, Vec2(0, 0));
    EXPECT_EQ((*seen)[2].phase, 'e');
    EXPECT_EQ((*seen)[3].phase, 'b');
    EXPECT_NE((*seen)[3].id, 0) << "a finger must not share the mouse's touch id";
    // The finger's fractions are of the whole design: 0.25 * 640 = 160 across and 1136 - 0.75 *
    // 1136 = 284 up. Its end at y 0 is the top edge, 1136.
    expectNear((*seen)[3].where, Vec2(160, 284));
    expectNear((*seen)[4].where, Vec2(320, 1136));
}

TEST_F(ViewTest, EscapeAndAndroidBackAreTheBackKey) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    TestDriver::runFrames(1);
    std::vector<std::pair<KeyCode, bool>> keys;
    auto* l = EventListenerKeyboard::create();
    // The lambdas hold the local list by reference, so no key may be dispatched once this test's
    // body has returned.
    l->onKeyPressed = [&](KeyCode c, Event*) { keys.emplace_back(c, true); };
    l->onKeyReleased = [&](KeyCode c, Event*) { keys.emplace_back(c, false); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
    EventOnlyApp app;
    // The Android back key is sent as a release with no press before it: the release must be
    // passed on by itself, without a press being made up for it.
    for (const SDL_Event& e : {key(SDL_KEYDOWN, SDLK_ESCAPE), key(SDL_KEYUP, SDLK_ESCAPE), key(SDL_KEYUP, SDLK_AC_BACK),
                               key(SDL_KEYUP, SDLK_q)})
        app.handleEvent(&e);
    using K = std::pair<KeyCode, bool>;
    EXPECT_EQ(keys, (std::vector<K>{{KeyCode::KEY_BACK, true},
                                    {KeyCode::KEY_BACK, false},
                                    {KeyCode::KEY_BACK, false},
                                    {KeyCode::KEY_OTHER, false}}));
}
