// The screens on a desktop: windows of any shape (each screen laid out again, every button on
// the screen and answering a real mouse click), menus driven by keys, the wheel and page keys
// on level selection, the pause overlay, and the speaker that shows and turns the sound.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "PlayfieldTestAccess.h"
#include "ScreensFixture.h"
#include "app/AppDelegate.h"
#include "app/SoundManager.h"
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "playfield/PlayfieldTypes.h"
#include "screens/GameOverLayer.h"
#include "screens/LevelScene.h"
#include "screens/PauseLayer.h"
#include "screens/SoundButton.h"
#include "screens/WelcomScene.h"

using namespace tern;

namespace {

struct WindowSize {
    int width, height;
};
// A phone-shaped window, a small landscape one, a maximised desktop, a landscape phone.
const WindowSize kWindowShapes[] = {{640, 1136}, {600, 500}, {1600, 900}, {1136, 640}};

class DesktopScreensTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        TestDriver::setUpHeadless(640, 1136);
        view()->setVisibleAspectRange(AppDelegate::kNarrowestAspect, AppDelegate::kWidestAspect);
        app = new AppDelegate(nullptr);
    }
    void TearDown() override {
        ScreensTest::TearDown();
        delete app;
        view()->setVisibleAspectRange(0, 0);
        TestDriver::setUpHeadless(640, 1136);
    }

    static GLView* view() { return Director::getInstance()->getOpenGLView(); }
    static Scene* running() { return Director::getInstance()->getRunningScene(); }

    /// Whatever SDL has queued goes through the application, as the game loop does it.
    void pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) app->handleEvent(&e);
    }
    void push(const SDL_Event& event) {
        SDL_Event copy = event;
        ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
        pump();
    }
    void resize(const WindowSize& size) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_RESIZED;
        e.window.data1 = size.width;
        e.window.data2 = size.height;
        push(e);
        TestDriver::runFrames(2);
    }
    void mouse(Uint32 type, const Vec2& window) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = static_cast<int>(window.x);
            e.motion.y = static_cast<int>(window.y);
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<int>(window.x);
            e.button.y = static_cast<int>(window.y);
        }
        push(e);
    }
    void key(KeyCode code) {
        TestDriver::keyPressed(code);
        TestDriver::runFrames(1);
        TestDriver::keyReleased(code);
        TestDriver::runFrames(1);
    }

    /// The item lies whole inside the running screen and inside the window, and a real mouse
    /// press at its centre picks it. The press then slides off and ends in the bars, so
    /// nothing is activated.
    void expectOnScreenAndTappable(MenuItem* item, Menu* menu, const std::string& what) {
        SCOPED_TRACE(what);
        ASSERT_NE(item, nullptr);
        const Rect box = item->rect();
        const Vec2 low = item->getParent()->convertToWorldSpace(Vec2(box.getMinX(), box.getMinY()));
        const Vec2 high = item->getParent()->convertToWorldSpace(Vec2(box.getMaxX(), box.getMaxY()));
        const Size shown = running()->getDisplaySize();
        EXPECT_GE(low.x, -0.5f);
        EXPECT_GE(low.y, -0.5f);
        EXPECT_LE(high.x, shown.width + 0.5f);
        EXPECT_LE(high.y, shown.height + 0.5f);
        const Vec2 centre = view()->convertToWindow((low + high) * 0.5f);
        const Size frame = view()->getFrameSize();
        ASSERT_GT(centre.x, 0);
        ASSERT_GT(centre.y, 0);
        ASSERT_LT(centre.x, frame.width);
        ASSERT_LT(centre.y, frame.height);
        mouse(SDL_MOUSEBUTTONDOWN, centre);
        EXPECT_EQ(menu->getSelectedItem(), item) << "a click at its centre picks it";
        mouse(SDL_MOUSEMOTION, Vec2(centre.x, -400));
        mouse(SDL_MOUSEBUTTONUP, Vec2(centre.x, -400));
        EXPECT_EQ(menu->getSelectedItem(), nullptr);
    }

    void expectWholeMenuTappable(Menu* menu, const std::string& what) {
        ASSERT_NE(menu, nullptr) << what;
        for (Node* child : std::vector<Node*>(menu->getChildren()))
            if (auto* item = dynamic_cast<MenuItem*>(child))
                expectOnScreenAndTappable(item, menu, what + " item " + std::to_string(menu->getChildren().size()));
    }

    /// A real click (press and release) at the centre of an item.
    void click(MenuItem* item) {
        const Vec2 centre = view()->convertToWindow(item->getParent()->convertToWorldSpace(item->getPosition()));
        mouse(SDL_MOUSEBUTTONDOWN, centre);
        TestDriver::runFrames(1);
        mouse(SDL_MOUSEBUTTONUP, centre);
        TestDriver::runFrames(1);
    }
    /// A key typed on the keyboard, as SDL reports it.
    void typeKey(SDL_Keycode sym) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = sym;
            push(e);
            TestDriver::runFrames(1);
        }
    }

    AppDelegate* app = nullptr;
};

std::string sizeName(const WindowSize& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

}  // namespace

TEST_F(DesktopScreensTest, TheTitleIsLaidOutAgainForEveryWindowShape) {
    runScene(WelcomScene::create());
    for (const WindowSize& size : kWindowShapes) {
        SCOPED_TRACE(sizeName(size));
        resize(size);
        auto* title = dynamic_cast<WelcomScene*>(running());
        ASSERT_NE(title, nullptr);
        // Laid out in the visible area of this window, which is the one it shows.
        EXPECT_EQ(title->getContentSize(), view()->getVisibleSize());
        EXPECT_EQ(view()->getShownSize(), view()->getVisibleSize());
        bool titleSeen = false;
        for (Node* child : title->getChildren()) {
            auto* label = dynamic_cast<LabelTTF*>(child);
            if (!label || label->getString() != "Quillane") continue;
            titleSeen = true;
            EXPECT_GT(label->getPositionY(), 350) << "above the tutorial strip";
            EXPECT_LT(label->getPositionY(), title->getContentSize().height);
        }
        EXPECT_TRUE(titleSeen);
        expectWholeMenuTappable(dynamic_cast<Menu*>(title->getChildByName("menu")), "title");
    }
    // And the game still starts from the last one.
    auto* title = dynamic_cast<WelcomScene*>(running());
    ASSERT_NE(title, nullptr);
    key(KeyCode::KEY_ENTER);
    EXPECT_TRUE(title->isStartPressed()) << "Enter presses the focused start button";
}

TEST_F(DesktopScreensTest, LevelSelectionIsLaidOutAgainKeepingItsScrollAndFocus) {
    setProgress(30, {});
    LevelScene* selection = LevelScene::create();
    runScene(selection);
    selection->scrollBy(420);
    const float fromTop = [&] {
        return selection->getListScroller()->getContentOffset().y -
               (selection->getContentSize().height - selection->getListContainer()->getContentSize().height);
    }();
    ASSERT_NEAR(fromTop, 420, 0.5f);
    for (const WindowSize& size : kWindowShapes) {
        SCOPED_TRACE(sizeName(size));
        resize(size);
        ASSERT_EQ(running(), selection) << "the same screen, laid out again";
        EXPECT_EQ(selection->getContentSize(), view()->getVisibleSize());
        const float top = selection->getContentSize().height - selection->getListContainer()->getContentSize().height;
        EXPECT_NEAR(selection->getListScroller()->getContentOffset().y - top, fromTop, 0.5f);
        EXPECT_EQ(selection->getLevelMenu()->getChildrenCount(), 30u);
        // The quit button, and every level that shows whole below the title band.
        Menu* quitMenu = nullptr;
        for (Node* child : selection->getChildren())
            if (auto* menu = dynamic_cast<Menu*>(child)) quitMenu = menu;
        expectWholeMenuTappable(quitMenu, "quit");
        int shown = 0;
        for (Node* child : std::vector<Node*>(selection->getLevelMenu()->getChildren())) {
            auto* item = dynamic_cast<MenuItem*>(child);
            const Rect box = item->rect();
            const Vec2 low = item->getParent()->convertToWorldSpace(Vec2(box.getMinX(), box.getMinY()));
            const Vec2 high = item->getParent()->convertToWorldSpace(Vec2(box.getMaxX(), box.getMaxY()));
            if (low.y < 0 || high.y > selection->getContentSize().height - 100) continue;
            ++shown;
            expectOnScreenAndTappable(item, selection->getLevelMenu(), "level " + std::to_string(item->getTag()));
            // The press may have dragged the list: put it back where the player left it.
            selection->setListOffset(top + fromTop);
        }
        EXPECT_GE(shown, 6) << "at least two rows of levels show";
    }
}

TEST_F(DesktopScreensTest, LevelSelectionByKeysWheelAndPageKeys) {
    setProgress(30, {});
    LevelScene* selection = LevelScene::create();
    runScene(selection);
    Menu* levels = selection->getLevelMenu();
    ScrollView* scroller = selection->getListScroller();
    const float top = scroller->getContentOffset().y;
    ASSERT_NE(levels->getFocusedItem(), nullptr) << "a level has the focus from the start";
    EXPECT_EQ(levels->getFocusedItem()->getTag(), 1) << "the newest level is off the screen: the first one";

    // Arrows move through the grid: right along a row, down to the next.
    key(KeyCode::KEY_RIGHT_ARROW);
    EXPECT_EQ(levels->getFocusedItem()->getTag(), 2);
    key(KeyCode::KEY_DOWN_ARROW);
    EXPECT_EQ(levels->getFocusedItem()->getTag(), 5);
    key(KeyCode::KEY_LEFT_ARROW);
    key(KeyCode::KEY_LEFT_ARROW);
    EXPECT_EQ(levels->getFocusedItem()->getTag(), 4);
    key(KeyCode::KEY_LEFT_ARROW);  // nothing further left
    EXPECT_EQ(levels->getFocusedItem()->getTag(), 4);
    EXPECT_FLOAT_EQ(scroller->getContentOffset().y, top) << "the focus was on the screen: no scroll";

    // Down through the rounds: the list follows the focus.
    for (int i = 0; i < 12; ++i) key(KeyCode::KEY_DOWN_ARROW);
    MenuItem* focused = levels->getFocusedItem();
    EXPECT_GT(focused->getTag(), 20);
    const float y = focused->rect().getMidY() + scroller->getContentOffset().y;
    EXPECT_GT(y, 0);
    EXPECT_LT(y, selection->getContentSize().height - 100);

    // The wheel: a step towards the player shows rows further down, away shows those above;
    // page keys move by a screen; neither runs past the ends.
    const float before = scroller->getContentOffset().y;
    TestDriver::scroll(-1);
    const float end = selection->listEndOffset();
    EXPECT_FLOAT_EQ(scroller->getContentOffset().y, std::min(end, before + 140));
    TestDriver::scroll(2);
    EXPECT_FLOAT_EQ(scroller->getContentOffset().y, std::max(top, std::min(end, before + 140) - 280));
    for (int i = 0; i < 10; ++i) key(KeyCode::KEY_PAGE_UP);
    EXPECT_FLOAT_EQ(scroller->getContentOffset().y, top);
    for (int i = 0; i < 10; ++i) key(KeyCode::KEY_PAGE_DOWN);
    EXPECT_FLOAT_EQ(scroller->getContentOffset().y, selection->listEndOffset());

    // Enter plays the focused level.
    LogCapture log;
    key(KeyCode::KEY_ENTER);
    EXPECT_TRUE(log.contains("On menu button " + std::to_string(focused->getTag())));
    EXPECT_EQ(GameManager::getInstance()->getLevel(), focused->getTag());
}

TEST_F(DesktopScreensTest, TheFocusShowsOnlyForKeysAsARingRoundTheButton) {
    runScene(WelcomScene::create());
    auto* menu = dynamic_cast<Menu*>(running()->getChildByName("menu"));
    ASSERT_NE(menu, nullptr);
    const Color4B want(static_cast<uint8_t>(Menu::FOCUS_COLOR.r * 255), static_cast<uint8_t>(Menu::FOCUS_COLOR.g * 255),
                       static_cast<uint8_t>(Menu::FOCUS_COLOR.b * 255), 255);
    auto near = [](Color4B a, Color4B b) {
        return std::abs(a.r - b.r) < 40 && std::abs(a.g - b.g) < 40 && std::abs(a.b - b.b) < 60;
    };
    // The middle of the ring's left side, and the corner of the square round the button, where
    // a square frame would be and a ring is not.
    auto ringAt = [&](MenuItem* item) {
        TestDriver::runFrames(1);
        const Rect box = item->rect();
        const float m = Menu::FOCUS_MARGIN, t = Menu::FOCUS_LINE;
        return near(TestDriver::pixelAt(menu->convertToWorldSpace(Vec2(box.getMinX() - m + t / 2, box.getMidY()))),
                    want);
    };
    auto cornerAt = [&](MenuItem* item) {
        const Rect box = item->rect();
        const float m = Menu::FOCUS_MARGIN, t = Menu::FOCUS_LINE;
        return near(
            TestDriver::pixelAt(menu->convertToWorldSpace(Vec2(box.getMinX() - m + t / 2, box.getMinY() - m + t / 2))),
            want);
    };
    MenuItem* start = menu->getFocusedItem();
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(ringAt(start)) << "no focus is drawn before the player touches a key";

    key(KeyCode::KEY_LEFT_ARROW);
    MenuItem* rate = menu->getFocusedItem();
    ASSERT_NE(rate, start);
    EXPECT_TRUE(ringAt(rate)) << "a key shows the focus, and the arrow moves it";
    EXPECT_FALSE(cornerAt(rate)) << "a round button gets a ring, not a square";
    EXPECT_FALSE(ringAt(start)) << "the ring leaves the old button";

    // A touch anywhere hides it again; the focus itself stays for the next key.
    TestDriver::touchBegan(Vec2(20, 20));
    TestDriver::touchEnded(Vec2(20, 20));
    EXPECT_FALSE(ringAt(rate));
    EXPECT_EQ(menu->getFocusedItem(), rate);
}

TEST_F(DesktopScreensTest, TheFocusRingOfALevelStaysOffTheRoundsName) {
    setProgress(5, {});
    LevelScene* selection = LevelScene::create();
    runScene(selection);
    Menu* levels = selection->getLevelMenu();
    ASSERT_NE(levels->getFocusedItem(), nullptr);
    Node* name = nullptr;  // the round's name just over the first row
    for (Node* child : selection->getListContainer()->getChildren())
        if (auto* label = dynamic_cast<LabelBMFont*>(child); label && label->getString() == "Start") name = label;
    ASSERT_NE(name, nullptr);
    int w = 0, h = 0;
    auto frame = [&] {
        TestDriver::runFrames(1);
        return TestDriver::readFramebuffer(&w, &h);
    };
    auto differs = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t i) {
        return std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) >= 24;
    };
    // The name's ink is what changes when it is hidden, the ring what a key press adds.
    const std::vector<uint8_t> withName = frame();
    name->setVisible(false);
    const std::vector<uint8_t> plain = frame();
    // The focus on level 1, under the name, shown by a key that does not move it.
    levels->setFocusedItem(static_cast<MenuItem*>(levels->getChildByTag(1)));
    key(KeyCode::KEY_TAB);
    ASSERT_EQ(levels->getFocusedItem()->getTag(), 1);
    const std::vector<uint8_t> withRing = frame();
    ASSERT_EQ(plain.size(), withRing.size());
    int ink = 0, ring = 0, both = 0;
    for (size_t i = 0; i < plain.size(); i += 4) {
        const bool isInk = differs(withName, plain, i), isRing = differs(withRing, plain, i);
        ink += isInk, ring += isRing, both += isInk && isRing;
    }
    EXPECT_GT(ink, 100) << "the name is drawn";
    EXPECT_GT(ring, 200) << "the ring is drawn";
    EXPECT_EQ(both, 0) << "the ring crosses the round's name";
}

TEST_F(DesktopScreensTest, TheResultAndPauseOverlaysFitEveryWindowShape) {
    GameManager::getInstance()->selectCurrentLevel(1);
    runScene(Scene::create());
    auto* game = MainScene::create();
    Director::getInstance()->pushScene(game);
    TestDriver::runFrames(1);
    MainGameLayer* layer = game->getGameLayer();
    const Size laidOut = game->getContentSize();

    // The pause overlay first, then the result overlay of a lost level.
    key(KeyCode::KEY_P);
    auto* pause = dynamic_cast<PauseLayer*>(layer->getChildByTag(PlayfieldTag::PauseOverlay));
    ASSERT_NE(pause, nullptr);
    for (const WindowSize& size : kWindowShapes) {
        SCOPED_TRACE(sizeName(size));
        resize(size);
        ASSERT_EQ(running(), game);
        EXPECT_EQ(game->getContentSize(), laidOut) << "the level keeps its shape, shown whole";
        expectWholeMenuTappable(pause->getMenu(), "pause");
        expectWholeMenuTappable(dynamic_cast<Menu*>(pause->getSoundButton()->getParent()), "pause's switches");
    }
    // The question before a cut run is thrown away, in every shape too.
    {
        PointArray* corners = PointArray::create(4);
        for (const Vec2& p : {Vec2(32, 32), Vec2(608, 32), Vec2(608, 700), Vec2(32, 700)}) corners->addControlPoint(p);
        GPCPolygon cut(corners);
        PlayfieldTestAccess::replaceField(*layer, std::make_unique<GPCPolygonSet>(&cut));
    }
    layer->takeWayOut(MainGameLayer::WayOut::Leave);
    auto* question = dynamic_cast<PauseLayer*>(layer->getChildByTag(PlayfieldTag::PauseOverlay));
    ASSERT_TRUE(question && question->isQuestion());
    for (const WindowSize& size : kWindowShapes) {
        SCOPED_TRACE(sizeName(size));
        resize(size);
        expectWholeMenuTappable(question->getMenu(), "question");
    }
    key(KeyCode::KEY_ENTER);  // Stay, back on the pause overlay
    key(KeyCode::KEY_P);
    ASSERT_FALSE(layer->isPaused());
    layer->processStopGame(nullptr);
    TestDriver::runSeconds(2.5f);
    auto* result = dynamic_cast<GameOverLayer*>(layer->getChildByTag(PlayfieldTag::ResultOverlay));
    ASSERT_NE(result, nullptr);
    for (const WindowSize& size : kWindowShapes) {
        SCOPED_TRACE(sizeName(size));
        resize(size);
        expectWholeMenuTappable(dynamic_cast<Menu*>(result->getChildByName("menu")), "result");
    }
    // Space on the lost level's overlay takes the focused button: another try.
    key(KeyCode::KEY_SPACE);
    EXPECT_EQ(layer->getChildByTag(PlayfieldTag::ResultOverlay), nullptr);
    EXPECT_FALSE(layer->gameStopped());
}

// One of the two switches on a screen: the speaker (all sound, M) or the note (music, N).
SoundButton* switchOn(Node* parent, SoundButton::Switch which) {
    if (!parent) return nullptr;
    for (Node* child : parent->getChildren()) {
        if (auto* button = dynamic_cast<SoundButton*>(child); button && button->getSwitch() == which) return button;
        if (SoundButton* found = switchOn(child, which)) return found;
    }
    return nullptr;
}

TEST_F(DesktopScreensTest, TheSpeakerAndTheNoteShowTheirSwitchAndAClickOrTheKeyTurnsIt) {
    struct Screen {
        const char* name;
        std::function<Scene*()> first;       // what the game opens on
        std::function<Node*(Scene*)> reach;  // where the switches are, from there
    };
    const Screen screens[] = {
        {"the title", [] { return WelcomScene::create(); }, [](Scene* title) { return title; }},
        {"the pause overlay", [] { return Scene::create(); },
         [this](Scene*) -> Node* {
             GameManager::getInstance()->selectCurrentLevel(1);
             auto* game = MainScene::create();
             Director::getInstance()->pushScene(game);
             TestDriver::runFrames(1);
             key(KeyCode::KEY_P);
             return game->getGameLayer()->getChildByTag(PlayfieldTag::PauseOverlay);
         }},
    };
    SoundManager* sound = SoundManager::getInstance();
    struct Kind {
        SoundButton::Switch which;
        SDL_Keycode key;
        std::function<bool()> isOff;
        std::function<void()> turn;
        std::function<bool()> savedOff;
    };
    const Kind kinds[] = {
        {SoundButton::Switch::Sound, SDLK_m, [sound] { return sound->isMuted(); }, [sound] { sound->toggleMute(); },
         [] { return UserDefault::getInstance()->getBoolForKey(SoundManager::kMutedKey, false); }},
        {SoundButton::Switch::Music, SDLK_n, [sound] { return !sound->isMusicOn(); }, [sound] { sound->toggleMusic(); },
         [] { return !UserDefault::getInstance()->getBoolForKey(SoundManager::kMusicKey, true); }},
    };
    for (const Screen& screen : screens) {
        for (const Kind& kind : kinds) {
            for (bool offBefore : {false, true}) {
                SCOPED_TRACE(std::string(screen.name) + (kind.key == SDLK_m ? ", the speaker" : ", the note") +
                             (offBefore ? ", off" : ", on"));
                if (kind.isOff() != offBefore) kind.turn();
                // Launched as the game is, so that M and N are the game's keys.
                delete app;
                app = new AppDelegate(screen.first);
                ASSERT_TRUE(app->applicationDidFinishLaunching());
                TestDriver::runFrames(1);
                SoundButton* button = switchOn(screen.reach(running()), kind.which);
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->showsOff(), offBefore) << "it shows its switch as it is";

                // A click turns it, shows it, and keeps it.
                click(button);
                EXPECT_EQ(kind.isOff(), !offBefore);
                EXPECT_EQ(button->showsOff(), !offBefore);
                EXPECT_EQ(kind.savedOff(), !offBefore);
                // The key turns it back, and the button follows.
                typeKey(kind.key);
                EXPECT_EQ(kind.isOff(), offBefore);
                EXPECT_EQ(button->showsOff(), offBefore);
                TestDriver::reset();
            }
        }
    }
    if (sound->isMuted()) sound->toggleMute();
    if (!sound->isMusicOn()) sound->toggleMusic();
}

TEST_F(DesktopScreensTest, TheSpeakersTwoPicturesDifferWhereThePlayerLooks) {
    // The state is seen, not only stored: the crossed-out speaker is another picture.
    runScene(WelcomScene::create());
    SoundButton* speaker = switchOn(running(), SoundButton::Switch::Sound);
    ASSERT_NE(speaker, nullptr);
    const Vec2 at = speaker->getParent()->convertToWorldSpace(speaker->getPosition()) + Vec2(14, 0);
    if (SoundManager::getInstance()->isMuted()) SoundManager::getInstance()->toggleMute();
    TestDriver::runFrames(1);
    const Color4B on = TestDriver::pixelAt(at);
    click(speaker);
    const Color4B off = TestDriver::pixelAt(at);
    EXPECT_NE(std::vector<int>({on.r, on.g, on.b}), std::vector<int>({off.r, off.g, off.b}));
    click(speaker);
    EXPECT_EQ(TestDriver::pixelAt(at).r, on.r);
}

TEST_F(DesktopScreensTest, LevelSelectionStopsAtItsLastRowHoweverItIsScrolled) {
    struct Way {
        const char* name;
        std::function<void(LevelScene*)> scrollDown;
    };
    const Way ways[] = {
        {"the wheel", [](LevelScene*) { TestDriver::scroll(-50); }},
        {"Page Down",
         [this](LevelScene*) {
             for (int i = 0; i < 30; ++i) key(KeyCode::KEY_PAGE_DOWN);
         }},
        {"a drag upwards",
         [this](LevelScene* s) {
             const float h = s->getContentSize().height;
             for (int i = 0; i < 12; ++i) {
                 mouse(SDL_MOUSEBUTTONDOWN, view()->convertToWindow(Vec2(320, 40)));
                 mouse(SDL_MOUSEMOTION, view()->convertToWindow(Vec2(320, h / 2)));
                 mouse(SDL_MOUSEMOTION, view()->convertToWindow(Vec2(320, h - 120)));
                 mouse(SDL_MOUSEBUTTONUP, view()->convertToWindow(Vec2(320, h - 120)));
             }
         }},
    };
    for (int highest : {1, 4, 12, 30, 70}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::to_string(highest) + " levels open, " + way.name);
            setProgress(highest, {});
            LevelScene* selection = LevelScene::create();
            runScene(selection);
            const float contentHeight = selection->getListContainer()->getContentSize().height;
            way.scrollDown(selection);
            TestDriver::runFrames(1);
            EXPECT_FLOAT_EQ(selection->getListContainer()->getContentSize().height, contentHeight)
                << "the content is as tall as ever; only the scroll stops";
            // The lowest level stands whole on the screen, near its bottom edge, unless the
            // whole list fits and stays at its top.
            auto* last = dynamic_cast<MenuItem*>(selection->getLevelMenu()->getChildByTag(highest));
            ASSERT_NE(last, nullptr);
            const float offset = selection->getListScroller()->getContentOffset().y;
            const float bottom = last->rect().getMinY() + offset;
            EXPECT_GE(bottom, 0.f) << "the last row is not scrolled off the top";
            const float top = selection->getContentSize().height - contentHeight;
            if (offset > top + 0.5f) {
                EXPECT_LE(bottom, 40.f) << "and no blank screen of rows below it";
            } else {
                EXPECT_GT(bottom, 0.f) << "a short list stays at its top";
            }
            EXPECT_FLOAT_EQ(offset, selection->listEndOffset());
            TestDriver::reset();
        }
    }
}

TEST_F(DesktopScreensTest, TheQuitButtonOfLevelSelectionIsReachedByKeys) {
    setProgress(8, {});
    LevelScene* selection = LevelScene::create();
    runScene(selection);
    Menu* levels = selection->getLevelMenu();
    Menu* quit = selection->getQuitMenu();
    ASSERT_NE(quit, nullptr);
    levels->setFocusedItem(dynamic_cast<MenuItem*>(levels->getChildByTag(5)));
    key(KeyCode::KEY_UP_ARROW);
    ASSERT_EQ(levels->getFocusedItem()->getTag(), 2);
    // Up from the top row: the quit button has the focus, and only it.
    key(KeyCode::KEY_UP_ARROW);
    EXPECT_TRUE(quit->hasKeyNavigation());
    EXPECT_NE(quit->getFocusedItem(), nullptr);
    EXPECT_FALSE(levels->hasKeyNavigation()) << "one focus on the screen";
    // Down again: back on the level it came from.
    key(KeyCode::KEY_DOWN_ARROW);
    EXPECT_FALSE(quit->hasKeyNavigation());
    ASSERT_TRUE(levels->hasKeyNavigation());
    EXPECT_EQ(levels->getFocusedItem()->getTag(), 2);
    // Up and Enter quit to the title, as a click on it does.
    key(KeyCode::KEY_UP_ARROW);
    LogCapture log;
    key(KeyCode::KEY_ENTER);
    EXPECT_TRUE(log.contains("on quit button"));
    TestDriver::runSeconds(1.f);
    EXPECT_NE(dynamic_cast<WelcomScene*>(running()), nullptr);
}
