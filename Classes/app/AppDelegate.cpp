#include "app/AppDelegate.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AssetFiles.h"
#include "app/BaseScene.h"
#include "app/GameManager.h"
#include "app/SoundManager.h"
#include "screens/PauseLayer.h"

AppDelegate::AppDelegate(SceneFactory firstScene) : makeFirstScene(std::move(firstScene)) {}

AppDelegate::~AppDelegate() {
    tern::Director::getInstance()->getScheduler()->unschedule(this, kStartUpKey);
    if (globalKeys) {
        tern::Director::getInstance()->getEventDispatcher()->removeEventListener(globalKeys);
        globalKeys->release();
    }
}

tern::RunOptions AppDelegate::runOptions() {
    tern::RunOptions options;
    options.title = kTitle;
    options.designWidth = kDesignWidth;
    options.designHeight = kDesignHeight;
    options.narrowestAspect = kNarrowestAspect;
    options.widestAspect = kWidestAspect;
    options.minWindowWidth = kMinWindowWidth;
    options.minWindowHeight = kMinWindowHeight;
    options.iconPath = kWindowIcon;
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    options.fullscreen = settings->getBoolForKey(kFullscreenKey, false);
    options.appId = appId();
    // The size of the last window, if there was one, brought within this display.
    const int width = settings->getIntegerForKey(kWindowWidthKey, 0);
    const int height = settings->getIntegerForKey(kWindowHeightKey, 0);
    if (width > 0 && height > 0) {
        options.windowWidth = width;
        options.windowHeight = height;
        options.fitWindowToDisplay = true;
    }
    return options;
}

const char* AppDelegate::appId() { return QUILLANE_APP_ID; }

void AppDelegate::applicationDidResizeWindow(int width, int height) {
    tern::GLView* view = tern::Director::getInstance()->getOpenGLView();
    if (!view || view->isFullscreen() || view->isMaximized() || width <= 0 || height <= 0) return;
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    if (settings->getIntegerForKey(kWindowWidthKey, 0) == width &&
        settings->getIntegerForKey(kWindowHeightKey, 0) == height)
        return;
    settings->setIntegerForKey(kWindowWidthKey, width);
    settings->setIntegerForKey(kWindowHeightKey, height);
    settings->save();
}

bool AppDelegate::applicationDidFinishLaunching() {
    SoundManager::getInstance()->applySavedMute();
    SoundManager::getInstance()->applySavedMusic();

    tern::Director* director = tern::Director::getInstance();
    tern::GLView* view = director->getOpenGLView();
    if (!view) {
        view = tern::GLView::createFittingScreen(kTitle, kDesignWidth / kDesignHeight);
        if (!view) return false;
        director->setOpenGLView(view);
    }
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, tern::ResolutionPolicy::FIXED_WIDTH);
    view->setVisibleAspectRange(kNarrowestAspect, kWidestAspect);
    view->setBarColor(averageColorOf(AssetFiles::kBackgroundPattern));

    const float contentScaleFactor = kDesignWidth / director->getVisibleSize().width;
    GameManager::getInstance()->setScaleFactor(1.0f / contentScaleFactor);
    tern::Texture2D::setDefaultAlphaPixelFormat(tern::Texture2D::PixelFormat::RGBA4444);
    director->setContentScaleFactor(contentScaleFactor);
    director->setAnimationInterval(1.0 / 60.0);

    // After every screen's own keys (fixed priority comes after the scene graph).
    if (!globalKeys) {
        globalKeys = tern::EventListenerKeyboard::create();
        globalKeys->retain();
        globalKeys->onKeyPressed = [this](tern::KeyCode code, tern::Event*) { onGlobalKey(code); };
    }
    if (!globalKeys->isRegistered()) director->getEventDispatcher()->addEventListenerWithFixedPriority(globalKeys, 1);

    tern::Scene* scene = makeFirstScene ? makeFirstScene() : nullptr;
    if (!scene) {
        tern::log("No first scene to run");
        return false;
    }
    director->runWithScene(scene);
    director->warmUpFirstFrame();
    startAfterFirstFrame();
    return true;
}

std::vector<std::string> AppDelegate::glyphChunks(const std::string& text, size_t glyphs) {
    std::vector<std::string> chunks;
    glyphs = std::max<size_t>(glyphs, 1);
    size_t begin = 0, count = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        // A glyph starts at every byte that does not continue a UTF-8 sequence.
        const bool starts = i == text.size() || (static_cast<unsigned char>(text[i]) & 0xc0) != 0x80;
        if (!starts) continue;
        if (count == glyphs || (i == text.size() && i > begin)) {
            chunks.push_back(text.substr(begin, i - begin));
            begin = i;
            count = 0;
        }
        ++count;
    }
    return chunks;
}

void AppDelegate::startAfterFirstFrame() {
    // Every other picture and sound effect is decoded behind the title, so that opening the
    // level list, starting a level or ending one never waits for a file. And the font of the
    // labels made in play, at the sizes of a level's number and score and of the pause heading:
    // opening it and shaping its glyphs would be most of what the frame that starts the first
    // level, or pauses it, costs. None of it is on the title, so it waits until the title is on
    // screen (a quicker start), and until files still on their way have come, then goes one
    // step a frame, each a small part of one.
    tern::Director* director = tern::Director::getInstance();
    const float scale = director->getContentScaleFactor();
    std::vector<std::function<void()>> steps;
    // A few pictures a step: queueing one looks its file up on the disk.
    const std::vector<std::string>& later = AssetFiles::laterPictures();
    for (size_t first = 0; first < later.size(); first += kPicturesAStep) {
        const std::vector<std::string> some(
            later.begin() + static_cast<std::ptrdiff_t>(first),
            later.begin() + static_cast<std::ptrdiff_t>(std::min(first + kPicturesAStep, later.size())));
        steps.push_back([director, some] { director->getTextureCache()->preload(some); });
    }
    // An effect a step: a compressed one (the browser's) takes a frame's worth of decoding.
    for (const char* effect : SoundManager::laterEffects())
        steps.push_back([effect] { SoundManager::getInstance()->preloadEffect(effect); });
    // A few glyphs a step: shaping one costs about a tenth of a millisecond.
    const std::pair<float, std::string> fonts[] = {
        {44.f, "0123456789.Score"},
        {64.f, tern::tr(PauseLayer::kPausedHeading) + tern::tr(PauseLayer::kLeaveHeading) +
                   tern::tr(PauseLayer::kRestartHeading)},
        {PauseLayer::kWordSize,
         tern::tr(PauseLayer::kLeaveWord) + tern::tr(PauseLayer::kRestartWord) + tern::tr(PauseLayer::kStayWord)},
        {PauseLayer::kHintSize, tern::tr(PauseLayer::kKeysHint)},
    };
    for (const auto& [size, glyphs] : fonts) {
        // Opening the font at a size is a step of its own, the first glyphs the next.
        steps.push_back([size = size, scale] { tern::LabelTTF::preloadFont(AssetFiles::kPlayFont, size, scale, ""); });
        for (const std::string& part : glyphChunks(glyphs, kGlyphsAStep))
            steps.push_back(
                [size = size, part, scale] { tern::LabelTTF::preloadFont(AssetFiles::kPlayFont, size, scale, part); });
    }
    const unsigned long launchFrame = director->getTotalFrames();
    auto next = std::make_shared<size_t>(0);
    tern::Scheduler* scheduler = director->getScheduler();
    scheduler->unschedule(this, kStartUpKey);
    scheduler->schedule(
        [this, steps, next, launchFrame, director](float) {
            if (director->getTotalFrames() <= launchFrame || tern::FileUtils::getInstance()->filesOnTheirWay()) return;
            steps[*next]();
            if (++*next == steps.size()) director->getScheduler()->unschedule(this, kStartUpKey);
        },
        this, 0.f, -1, 0.f, kStartUpKey);
}

bool AppDelegate::isStartedUp() const {
    return !tern::Director::getInstance()->getScheduler()->isScheduled(const_cast<AppDelegate*>(this), kStartUpKey);
}

tern::Color3B AppDelegate::averageColorOf(const std::string& file) {
    const std::string path = tern::FileUtils::getInstance()->fullPathForFilename(file);
    tern::Image* image = tern::Image::create();
    if (path.empty() || !image->initWithImageFile(path)) return tern::Color3B::BLACK;
    const std::vector<unsigned char>& data = image->getData();
    const size_t pixels = data.size() / 4;
    if (pixels == 0) return tern::Color3B::BLACK;
    uint64_t sum[3] = {0, 0, 0};
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c) sum[c] += data[i * 4 + static_cast<size_t>(c)];
    return tern::Color3B(static_cast<uint8_t>(sum[0] / pixels), static_cast<uint8_t>(sum[1] / pixels),
                         static_cast<uint8_t>(sum[2] / pixels));
}

void AppDelegate::pauseRunningScene() {
    tern::Scene* running = tern::Director::getInstance()->getRunningScene();
    // Mid-fade, the scene coming in is the one the player will find.
    if (auto* fade = dynamic_cast<tern::TransitionFade*>(running)) running = fade->getInScene();
    if (auto* scene = dynamic_cast<BaseScene*>(running)) scene->pauseForAbsence();
}

void AppDelegate::applicationDidEnterBackground() {
    // Paused first, so that coming back shows the overlay instead of a level already moving.
    pauseRunningScene();
    tern::Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationDidLoseFocus() { pauseRunningScene(); }

void AppDelegate::onGlobalKey(tern::KeyCode code) {
    if (code == tern::KeyCode::KEY_M) {
        SoundManager::getInstance()->toggleMute();
        tern::log("Sound %s", SoundManager::getInstance()->isMuted() ? "off" : "on");
    } else if (code == tern::KeyCode::KEY_N) {
        SoundManager::getInstance()->toggleMusic();
        tern::log("Music %s", SoundManager::getInstance()->isMusicOn() ? "on" : "off");
    } else if (code == tern::KeyCode::KEY_F11) {
        toggleFullscreen();
    }
}

void AppDelegate::toggleFullscreen() {
    tern::GLView* view = tern::Director::getInstance()->getOpenGLView();
    if (!view) return;
    const bool fullscreen = !view->isFullscreen();
    view->setFullscreen(fullscreen);
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    settings->setBoolForKey(kFullscreenKey, fullscreen);
    settings->save();
}

void AppDelegate::applicationWillEnterForeground() { tern::Director::getInstance()->startAnimation(); }
