#include "app/AppDelegate.h"

#include <utility>

#include "app/GameManager.h"
#include "app/SoundManager.h"

AppDelegate::AppDelegate(SceneFactory firstScene) : firstScene_(std::move(firstScene)) {}

AppDelegate::~AppDelegate() = default;

tern::RunOptions AppDelegate::runOptions() {
    tern::RunOptions options;
    options.title = TITLE;
    options.designWidth = DESIGN_WIDTH;
    options.designHeight = DESIGN_HEIGHT;
    options.fullscreen = tern::UserDefault::getInstance()->getBoolForKey(FULLSCREEN_KEY, false);
    return options;
}

bool AppDelegate::applicationDidFinishLaunching() {
    SoundManager::getInstance()->applySavedMute();

    tern::Director* director = tern::Director::getInstance();
    tern::GLView* view = director->getOpenGLView();
    if (!view) {
        view = tern::GLView::createFittingScreen("Maingame", DESIGN_WIDTH / DESIGN_HEIGHT);
        if (!view) return false;
        director->setOpenGLView(view);
    }
    view->setDesignResolutionSize(DESIGN_WIDTH, DESIGN_HEIGHT, tern::ResolutionPolicy::FIXED_WIDTH);

    const float contentScaleFactor = DESIGN_WIDTH / director->getVisibleSize().width;
    GameManager::getInstance()->setScaleFactor(1.0f / contentScaleFactor);
    tern::Texture2D::setDefaultAlphaPixelFormat(tern::Texture2D::PixelFormat::RGBA4444);
    director->setContentScaleFactor(contentScaleFactor);
    director->setAnimationInterval(1.0 / 60.0);

    tern::Scene* scene = firstScene_ ? firstScene_() : nullptr;
    if (!scene) {
        tern::log("No first scene to run");
        return false;
    }
    director->runWithScene(scene);
    return true;
}

void AppDelegate::applicationDidEnterBackground() { tern::Director::getInstance()->stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { tern::Director::getInstance()->startAnimation(); }
