// The launch sequence on screens of many shapes, and the pause while in the background.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/AssetFiles.h"
#include "app/GameManager.h"
#include "app/SoundManager.h"
#include "screens/WelcomScene.h"
#include "tern.h"

namespace {

// Launches the app against a headless window and checks what it leaves behind: the visible area,
// the first scene, preloaded pictures and sounds, the running loop and the saved settings. Each
// launch builds an AppDelegate around a function that makes the first scene, calls
// applicationDidFinishLaunching, then advances time by hand with runFrames. The director, texture
// cache, file utilities and settings are reached through singletons, so state outlives a single
// test; the fixture puts the shared engine state back after each one, while tests that flip a
// saved setting flip it back themselves.
class StartUpTest : public ::testing::Test {
protected:
    // GoogleTest runs this even when a failed ASSERT leaves the test body early, so the values a
    // launch changes are undone here rather than at the end of each test. A launch switches the
    // default pixel format to RGBA4444, for instance, and textures made by later tests would
    // otherwise inherit it.
    void TearDown() override {
        tern::FileUtils::getInstance()->setFilesOnTheirWay(false);
        tern::TestDriver::reset();
        tern::TestDriver::setUpHeadless();
        tern::Texture2D::setDefaultAlphaPixelFormat(tern::Texture2D::PixelFormat::RGBA8888);
        GameManager::getInstance()->setScaleFactor(1.0f);
    }
};

}  // namespace

TEST_F(StartUpTest, EveryWindowShapeGivesAVisibleWidthOf640AndScaleOne) {
    struct Case {
        int width, height;
    };
    // The visible height is 640 divided by the clamped aspect. 640 x 1136 stays 1136 high; 1200 x
    // 800 is wider than 2:3 and gets 960; 333 x 999 is narrower than 9:21 and gets about 1493.
    const Case cases[] = {{640, 1136}, {320, 480}, {1080, 1920}, {1440, 3200}, {768, 1024}, {1200, 800}, {333, 999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        tern::TestDriver::reset();
        // These four values differ on purpose from the ones expected after the launch (1, 1/60,
        // RGBA4444 and 1), so a launch that skips setting one of them fails here instead of
        // passing on a leftover.
        ASSERT_TRUE(tern::TestDriver::setUpHeadless(c.width, c.height));
        // Whatever an earlier launch left behind must not decide this one.
        tern::Director::getInstance()->setContentScaleFactor(3.0f);
        tern::Director::getInstance()->setAnimationInterval(1.0 / 30.0);
        tern::Texture2D::setDefaultAlphaPixelFormat(tern::Texture2D::PixelFormat::RGBA8888);
        GameManager::getInstance()->setScaleFactor(0.25f);

        // Captured by reference so the test can later compare the running scene with the very
        // object the launch asked for. It stays null if the function is never called, which the
        // ASSERT_NE below catches.
        tern::Scene* first = nullptr;
        AppDelegate app([&first]() {
            first = tern::Scene::create();
            return first;
        });
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        tern::TestDriver::runFrames(1);

        tern::Director* director = tern::Director::getInstance();
        const tern::Size visible = director->getVisibleSize();
        EXPECT_FLOAT_EQ(visible.width, 640.f);
        // The window's shape, kept between 9:21 and 2:3.
        const float aspect = std::clamp(static_cast<float>(c.width) / static_cast<float>(c.height),
                                        AppDelegate::kNarrowestAspect, AppDelegate::kWidestAspect);
        EXPECT_NEAR(visible.height, 640.f / aspect, 0.01f);
        EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 1.0f);
        EXPECT_FLOAT_EQ(GameManager::getInstance()->getScaleFactor(), 1.0f);
        EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
        EXPECT_EQ(tern::Texture2D::getDefaultAlphaPixelFormat(), tern::Texture2D::PixelFormat::RGBA4444);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(director->getRunningScene(), first);
        EXPECT_EQ(director->getSceneStackSize(), 1u);
        EXPECT_FLOAT_EQ(tern::AudioEngine::getInstance()->getEffectsVolume(), SoundManager::kEffectsVolume)
            << "the sound singleton exists";
    }
}

TEST_F(StartUpTest, TheTitleIsReadyBeforeItsFirstFrameAndTheRestFollowsAStepAFrame) {
    tern::Director* director = tern::Director::getInstance();
    tern::TextureCache* textures = director->getTextureCache();
    // The test compares cache sizes, so pictures left by earlier tests have to go first; one
    // already cached would hide that the launch failed to load it.
    textures->removeAllTextures();
    AppDelegate app([] { return WelcomScene::create(); });
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    // Everything the title shows is a texture before its first frame: that frame loads nothing.
    const size_t titlePictures = textures->size();
    EXPECT_GT(titlePictures, 5u);
    EXPECT_EQ(textures->pendingPreloads(), 0u) << "nothing for later screens is queued before the title shows";
    EXPECT_FALSE(app.isStartedUp());
    tern::TestDriver::runFrames(1);
    EXPECT_EQ(textures->size(), titlePictures) << "the first frame made no texture";
    EXPECT_EQ(textures->pendingPreloads(), 0u) << "the first frame queued nothing";

    // From the second frame on, one step a frame: the other pictures queued, then the play
    // fonts' glyphs a few at a time.
    tern::TestDriver::runFrames(1);
    // Queued and finished pictures are added together because a background decode may already have
    // moved some from one count to the other. The sum exceeds the title's own count either way.
    EXPECT_GT(textures->pendingPreloads() + textures->size(), titlePictures) << "the other pictures are queued";
    EXPECT_FALSE(app.isStartedUp());
    int frames = 0;
    // The limit of 60 frames turns a start-up that never finishes into a failed expectation
    // instead of a hang.
    while (!app.isStartedUp() && frames < 60) {
        tern::TestDriver::runFrames(1);
        ++frames;
    }
    EXPECT_TRUE(app.isStartedUp());
    EXPECT_GT(frames, 2) << "the fonts are spread over frames";
    // Decoded behind the title, every picture of the later screens becomes a texture.
    // Frames with the rest of their 1/60 s to spare, as the game's loop leaves them: frames that
    // draw little run back to back far faster than a busy machine gives the worker its turn.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Decoding takes real time, not a number of frames, so the wait is bounded by the clock. If
    // the deadline passes, the loop just ends and the checks below name each picture that is still
    // absent.
    while (textures->pendingPreloads() > 0 && std::chrono::steady_clock::now() < deadline) {
        tern::TestDriver::runFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (const std::string& picture : AssetFiles::laterPictures())
        EXPECT_NE(textures->getTextureForKey(picture), nullptr) << picture;
    for (const char* effect : SoundManager::laterEffects())
        EXPECT_TRUE(tern::AudioEngine::getInstance()->isPreloaded(effect)) << effect;
}

TEST_F(StartUpTest, TheStepsBehindTheTitleWaitForFilesStillOnTheirWay) {
    tern::Director* director = tern::Director::getInstance();
    tern::TextureCache* textures = director->getTextureCache();
    textures->removeAllTextures();
    tern::FileUtils* files = tern::FileUtils::getInstance();
    // Must be set before the launch, since the later steps would otherwise begin on the second
    // frame. Ten frames then pass with the texture count unchanged, which shows the steps are held
    // back and not merely slow.
    files->setFilesOnTheirWay(true);
    AppDelegate app([] { return WelcomScene::create(); });
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    const size_t titlePictures = textures->size();
    tern::TestDriver::runFrames(10);
    EXPECT_EQ(textures->pendingPreloads() + textures->size(), titlePictures) << "nothing is asked of the files to come";
    EXPECT_FALSE(app.isStartedUp());
    files->setFilesOnTheirWay(false);
    tern::TestDriver::runFrames(2);
    EXPECT_GT(textures->pendingPreloads() + textures->size(), titlePictures) << "they are decoded once they came";
    for (int frames = 0; !app.isStartedUp() && frames < 60; ++frames) tern::TestDriver::runFrames(1);
    EXPECT_TRUE(app.isStartedUp());
}

// glyphChunks is called without an AppDelegate and touches no window here, so this test does
// without the fixture.
TEST(StartUpSteps, GlyphsAreShapedAFewAtATimeWithCharactersKeptWhole) {
    struct Case {
        std::string text;
        size_t glyphs;
        std::vector<std::string> chunks;
    };
    // Chunks are counted in characters, not bytes: the accented word has five characters in six
    // bytes, and its first chunk of two characters is three bytes long. A size of 0 acts as 1, so
    // the split still advances, and empty text gives no chunks at all.
    const Case cases[] = {
        {"0123456789.Score", 5, {"01234", "56789", ".Scor", "e"}},
        {"abcd", 2, {"ab", "cd"}},
        {"h\xc3\xa9llo", 2, {"h\xc3\xa9", "ll", "o"}},  // an accented letter is one glyph of two bytes
        {"abc", 0, {"a", "b", "c"}},
        {"", 5, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppDelegate::glyphChunks(c.text, c.glyphs), c.chunks) << c.text << " by " << c.glyphs;
}

TEST_F(StartUpTest, TallerScreensGiveATallerVisibleArea) {
    float previous = 0.f;
    // All three shapes lie between 9:21 and 2:3, where the height is not clamped. At a width of
    // 640 that means roughly 960 to 1493; two heights beyond the same end would give equal areas
    // and fail the strict comparison.
    for (int height : {1000, 1136, 1400}) {
        ASSERT_TRUE(tern::TestDriver::setUpHeadless(640, height));
        AppDelegate app([] { return tern::Scene::create(); });
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        const float visibleHeight = tern::Director::getInstance()->getVisibleSize().height;
        EXPECT_GT(visibleHeight, previous) << "height " << height;
        previous = visibleHeight;
        tern::TestDriver::reset();
    }
}

// A null first scene makes the launch return false and leaves the scene stack empty, so a caller
// can tell from the result that there is nothing to run.
TEST_F(StartUpTest, NoFirstSceneFailsTheLaunchWithOneLogLine) {
    tern::LogCapture log;
    AppDelegate app([]() -> tern::Scene* { return nullptr; });
    EXPECT_FALSE(app.applicationDidFinishLaunching());
    EXPECT_TRUE(log.contains("No first scene to run"));
    EXPECT_EQ(tern::Director::getInstance()->getSceneStackSize(), 0u);
}

TEST_F(StartUpTest, TheBackgroundStopsTheLoopAndTheForegroundRestartsIt) {
    AppDelegate app([] { return tern::Scene::create(); });
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    tern::TestDriver::runFrames(1);
    tern::Scene* scene = tern::Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    int ticks = 0;
    // An interval of 0 means one call per frame, so the tick count equals the number of frames in
    // which the scene was updated.
    scene->schedule([&ticks](float) { ++ticks; }, 0.f, "tick");
    tern::TestDriver::runFrames(3);
    ASSERT_EQ(ticks, 3);

    app.enterBackground();
    EXPECT_FALSE(tern::Director::getInstance()->isAnimating());
    tern::TestDriver::runFrames(5);
    EXPECT_EQ(ticks, 3) << "no updates while in the background";
    EXPECT_EQ(tern::Director::getInstance()->getRunningScene(), scene);

    // Two frames after the return bring the count from 3 to 5, not to 10: the five frames spent in
    // the background are dropped, not caught up.
    app.enterForeground();
    EXPECT_TRUE(tern::Director::getInstance()->isAnimating());
    tern::TestDriver::runFrames(2);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(tern::Director::getInstance()->getRunningScene(), scene);
}

TEST_F(StartUpTest, MuteAndFullscreenKeysWorkOnAnyScreenAndAreKept) {
    AppDelegate app([] { return tern::Scene::create(); });
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    tern::TestDriver::runFrames(1);
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    SoundManager* sound = SoundManager::getInstance();
    // The mute choice is saved, so its starting value is read instead of assumed. The second key
    // press brings it back for the tests that follow.
    const bool wasMuted = sound->isMuted();
    tern::TestDriver::keyTyped(tern::KeyCode::KEY_M);
    EXPECT_NE(sound->isMuted(), wasMuted);
    EXPECT_EQ(settings->getBoolForKey(SoundManager::kMutedKey, false), !wasMuted) << "the choice is saved";
    tern::TestDriver::keyTyped(tern::KeyCode::KEY_M);
    EXPECT_EQ(sound->isMuted(), wasMuted);

    // F11 (Alt+Enter arrives as the same key) flips the saved window mode, which the next
    // start reads back.
    const bool wasFullscreen = settings->getBoolForKey(AppDelegate::kFullscreenKey, false);
    tern::TestDriver::keyTyped(tern::KeyCode::KEY_F11);
    EXPECT_EQ(settings->getBoolForKey(AppDelegate::kFullscreenKey, false), !wasFullscreen);
    // runOptions reads the saved settings, so calling it here shows what the next start would use
    // without starting again.
    EXPECT_EQ(AppDelegate::runOptions().fullscreen, !wasFullscreen);
    tern::TestDriver::keyTyped(tern::KeyCode::KEY_F11);
    EXPECT_EQ(settings->getBoolForKey(AppDelegate::kFullscreenKey, false), wasFullscreen);
}

TEST_F(StartUpTest, TheWindowsSizeIsKeptAndComesBackWithinTheDisplay) {
    AppDelegate app([] { return tern::Scene::create(); });
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    // Hands a resize event straight to the app, bypassing SDL's event queue, then runs one frame
    // before the caller looks at the settings. The event starts zeroed, so only the fields set
    // here carry a value.
    auto resized = [&app](int width, int height) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_RESIZED;
        e.window.data1 = width;
        e.window.data2 = height;
        app.handleEvent(&e);
        tern::TestDriver::runFrames(1);
    };
    // The player's new size is kept, and the next start asks for it.
    resized(700, 900);
    EXPECT_EQ(settings->getIntegerForKey(AppDelegate::kWindowWidthKey, 0), 700);
    EXPECT_EQ(settings->getIntegerForKey(AppDelegate::kWindowHeightKey, 0), 900);
    tern::RunOptions next = AppDelegate::runOptions();
    EXPECT_EQ(next.windowWidth, 700);
    EXPECT_EQ(next.windowHeight, 900);
    EXPECT_TRUE(next.fitWindowToDisplay);
    // A fullscreen window's size is the display's, not the player's: the kept one stays.
    tern::GLView* view = tern::Director::getInstance()->getOpenGLView();
    view->setFullscreen(true);
    // Not every video driver grants fullscreen, so the check runs only if the window really
    // changed. Fullscreen is left again before the next resize, which would otherwise not count as
    // the player's.
    if (view->isFullscreen()) {
        resized(1500, 1000);
        EXPECT_EQ(settings->getIntegerForKey(AppDelegate::kWindowWidthKey, 0), 700);
        view->setFullscreen(false);
    }
    resized(640, 1136);

    // A size kept on a larger display, or a broken one, comes back within this display's
    // usable area and no smaller than the smallest window.
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    // In turn: a size too large for most displays, one a single pixel too wide, one below the
    // minimum, and one with a negative width.
    const struct { int width, height; } kept[] = {{5000, 4000}, {usable.w + 1, 600}, {10, 10}, {-3, 900}};
    for (const auto& size : kept) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        int width = size.width, height = size.height;
        tern::GLView::fitToDisplay(&width, &height, AppDelegate::kMinWindowWidth, AppDelegate::kMinWindowHeight);
        // The minimum wins over the display: if the usable area is narrower than kMinWindowWidth,
        // this bound and the lower one below leave the minimum as the only accepted width. Heights
        // follow the same rule.
        EXPECT_LE(width, std::max(usable.w, AppDelegate::kMinWindowWidth));
        EXPECT_LE(height, std::max(usable.h, AppDelegate::kMinWindowHeight));
        EXPECT_GE(width, AppDelegate::kMinWindowWidth);
        EXPECT_GE(height, AppDelegate::kMinWindowHeight);
        if (size.width > 0 && size.width <= usable.w && size.width >= AppDelegate::kMinWindowWidth) {
            EXPECT_EQ(width, size.width) << "a size that fits is left alone";
        }
    }
    // Nothing kept (a first start, or unreadable settings): the window fits the screen.
    settings->setIntegerForKey(AppDelegate::kWindowWidthKey, 0);
    settings->setIntegerForKey(AppDelegate::kWindowHeightKey, 0);
    EXPECT_EQ(AppDelegate::runOptions().windowWidth, 0);
    EXPECT_FALSE(AppDelegate::runOptions().fitWindowToDisplay);
}

TEST_F(StartUpTest, TheWindowIsNamedAsTheDesktopEntryNamesIt) {
    // Docks tie the window to its entry by the window's class (X11) or app id (Wayland).
    EXPECT_STREQ(AppDelegate::runOptions().appId.c_str(), "org.quillane.Quillane");
    // The path is built from the app id, so changing the id without renaming the desktop entry
    // makes the open fail here.
    std::ifstream entry(std::string(QUILLANE_SOURCE_DIR) + "/app/data/" + AppDelegate::appId() + ".desktop");
    ASSERT_TRUE(entry.good()) << "the desktop entry is named by the same id";
    std::vector<std::string> lines;
    for (std::string line; std::getline(entry, line);) lines.push_back(line);
    // Compares whole lines, so a key with a different value, a longer value or a comment sign in
    // front does not match.
    auto has = [&lines](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has(std::string("StartupWMClass=") + AppDelegate::appId()));
    // SDL does not complete a startup notification; the entry must not promise one.
    EXPECT_TRUE(has("StartupNotify=false"));
}
