#include "base/Director.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>

#include <SDL2/SDL.h>

#include "actions/ActionManager.h"
#include "base/GLView.h"
#include "core/AutoreleasePool.h"
#include "core/Log.h"
#include "input/EventDispatcher.h"
#include "platform/UserDefault.h"
#include "renderer/DrawPrimitives.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene/Scene.h"
#include "scene/Scheduler.h"
#include "scene/TransitionFade.h"

namespace tern {

namespace {
// Time a frame may spend making textures of pictures decoded ahead of need (one at least).
constexpr double kPreloadUploadBudget = 0.0005;
}  // namespace

Director* Director::getInstance() {
    // Never destroyed: nodes reach it from their destructors until the very end.
    static Director* instance = new Director();
    return instance;
}

Director::Director()
    : scheduler_(new Scheduler()),
      actionManager_(new ActionManager()),
      eventDispatcher_(new EventDispatcher()),
      renderer_(new Renderer()),
      textureCache_(new TextureCache()) {
    scheduler_->setActionManager(actionManager_);
    // Listeners rank by the running scene's drawing order; touches flip y with the visible height.
    eventDispatcher_->setDrawingRoot([this]() -> const Node* { return runningScene_; });
    eventDispatcher_->setVisibleHeight([this] { return getVisibleSize().height; });
    // Installed last, when the scheduler, dispatcher and caches that the scene graph asks its
    // context for exist.
    SceneContext::install(this);
}

// Takes a reference to the view and drops the old one's. Null just gives up the current view,
// without touching GL.
void Director::setOpenGLView(GLView* view) {
    if (view == view_) return;
    TERN_SAFE_RETAIN(view);
    TERN_SAFE_RELEASE(view_);
    view_ = view;
    if (!view_) return;
    updateProjection();
    renderer_->initGLView();
    GLProgramCache::getInstance()->loadDefaultPrograms();
}

Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size(); }

Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2(); }

Size Director::getWinSize() const { return getVisibleSize(); }

Vec2 Director::designToDrawable(const Vec2& designPoint) const {
    return view_ ? view_->designToDrawable(designPoint) : designPoint;
}

void Director::setContentScaleFactor(float factor) {
    if (factor <= 0.f) return;
    contentScaleFactor_ = factor;
    Texture2D::setContentScaleFactor(factor);
}

void Director::setAnimationInterval(double seconds) {
    // Zero or a negative value is ignored, so each update moves time forward.
    if (seconds > 0.0) animationInterval_ = seconds;
}

// --- scene stack ---------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        assertReport("runWithScene: the scene is null");
        return;
    }
    if (!sceneStack_.empty() || runningScene_) {
        assertReport("runWithScene: a scene is already running; replacing it");
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void Director::warmUpFirstFrame() {
    Scene* scene = nextScene_ ? nextScene_ : runningScene_;
    if (!scene || !view_ || !view_->getWindow()) return;
    updateProjection();
    int x = 0, y = 0, w = 0, h = 0;
    view_->getDrawableViewport(&x, &y, &w, &h);
    glViewport(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, 1, 1);
    // Frames clear under a scissor where they redraw only what changed, which a software
    // rasteriser does with a shader of its own: built now too.
    glClear(GL_COLOR_BUFFER_BIT);
    scene->visit(renderer_, Mat4(), 0);
    renderer_->render();
    // And a translucent fill, as fades, the pause's dimming and notices draw: the title draws
    // none, and the first fade out of it would build that shader in its first frame.
    renderer_->warmUpQuadStates();
    renderer_->prepareFrame(w, h, 0, true);
    const Vec2 pixel[4] = {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)};
    DrawPrimitives::setModelView(Mat4());
    DrawPrimitives::drawSolidPoly(pixel, 4, Color4F(0.f, 0.f, 0.f, 0.5f));
    renderer_->endFrame(false);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    // The back buffer now holds none of a frame: the first one is drawn whole.
    renderer_->invalidateFrame();
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        assertReport("pushScene: the scene is null");
        return;
    }
    // The covered scene stays on the stack and can come back, so it is exited but not cleaned up.
    sendCleanupToScene_ = false;
    scene->retain();
    sceneStack_.push_back(scene);
    nextScene_ = scene;
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        assertReport("replaceScene: the scene is null");
        return;
    }
    if (sceneStack_.empty()) {
        pushScene(scene);
        return;
    }
    if (scene == sceneStack_.back()) return;
    // The outgoing scene leaves the stack for good, so setNextScene() also cleans it up, unless a
    // transition takes it over.
    sendCleanupToScene_ = true;
    scene->retain();
    Scene* old = sceneStack_.back();
    sceneStack_.back() = scene;
    // The running scene holds its own reference; this only drops the stack's.
    old->release();
    nextScene_ = scene;
}

void Director::popScene() {
    if (sceneStack_.empty()) return;
    if (sceneStack_.size() == 1) {
        // Popping the root leaves nothing to show: the program ends.
        end();
        return;
    }
    Scene* top = sceneStack_.back();
    sceneStack_.pop_back();
    // If this is the running scene, the reference in runningScene_ keeps it alive until the switch
    // has exited it.
    top->release();
    sendCleanupToScene_ = true;
    nextScene_ = sceneStack_.back();
}

void Director::popToRootAndClear() {
    if (runningScene_) {
        Scene* running = runningScene_;
        // Cleared before the exit calls, so code they run finds no running scene. The local
        // pointer carries the reference until the release below.
        runningScene_ = nullptr;
        if (running->isRunning()) {
            running->onExitTransitionDidStart();
            running->onExit();
        }
        running->cleanup();
        running->release();
    }
    std::vector<Scene*> stack;
    // The member is emptied first, so a call-back that changes the stack cannot disturb this loop.
    stack.swap(sceneStack_);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if ((*it)->isRunning()) (*it)->onExit();
        (*it)->cleanup();
    }
    // Released in a second pass, top first, so that the stack's scenes are all alive until the
    // last of them has been cleaned up.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) (*it)->release();
    nextScene_ = nullptr;
    sendCleanupToScene_ = false;
    // Whatever runs next starts with input on, even if it was switched off when the scenes were
    // cut short.
    eventDispatcher_->setEnabled(true);
}

void Director::setNextScene() {
    Scene* next = nextScene_;
    // Emptied before any call-back, so that a scene requested from onEnter() or onExit() waits for
    // the next frame instead of being lost.
    nextScene_ = nullptr;
    // A push and a pop within one frame lead back to the running scene, which then needs neither
    // exit nor entry.
    if (!next || next == runningScene_) return;
    bool runningIsTransition = dynamic_cast<TransitionFade*>(runningScene_) != nullptr;
    bool nextIsTransition = dynamic_cast<TransitionFade*>(next) != nullptr;

    // A transition takes over the outgoing scene itself: it keeps drawing it while fading.
    if (!nextIsTransition && runningScene_) {
        runningScene_->onExitTransitionDidStart();
        runningScene_->onExit();
        if (sendCleanupToScene_) runningScene_->cleanup();
    }
    Scene* previous = runningScene_;
    next->retain();
    runningScene_ = next;
    // The transition already entered its incoming scene; entering again would double it up.
    if (!runningIsTransition || !next->isRunning()) {
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
    // The old scene is let go last, so it stays valid while the new one enters.
    TERN_SAFE_RELEASE(previous);
}

// --- loop ----------------------------------------------------------------------------------

void Director::stopAnimation() { invalid_ = true; }

void Director::startAnimation() { invalid_ = false; }

// While stopped, the scene change and the pool still run; updates and drawing are skipped, and
// both times are reported as 0.
void Director::mainLoop() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    if (nextScene_) setNextScene();
    Clock::time_point logicEnd = start, drawEnd = start;
    if (!invalid_) {
        // Pictures decoded ahead of need become textures a few at a time.
        textureCache_->uploadPreloaded(kPreloadUploadBudget);
        // Saves the writer thread has finished report back here, on the game's thread.
        UserDefault::deliverFinishedSaves();
        // The step is the set interval, not the time measured: at 1/60 a frame that took 50 ms
        // still advances the game by about 16.7 ms, so it slows down instead of jumping.
        scheduler_->update(static_cast<float>(animationInterval_));
        logicEnd = Clock::now();
        drawScene();
        drawEnd = Clock::now();
        ++totalFrames_;
    }
    // Comes after drawing, so objects autoreleased during the update last until the frame has been
    // drawn.
    AutoreleasePool::getInstance()->clear();
    lastFrameTimes_.logic = std::chrono::duration<double>(logicEnd - start).count();
    lastFrameTimes_.draw = std::chrono::duration<double>(drawEnd - logicEnd).count();
}

void Director::updateProjection() {
    if (!view_) return;
    // The running scene keeps the size it was laid out in; the window shows it whole.
    if (runningScene_) view_->setShownSize(runningScene_->getDisplaySize());
    Size shown = view_->getShownSize();
    // An empty area has no usable projection; the previous one stays.
    if (shown.width <= 0.f || shown.height <= 0.f) return;
    // One unit is one design unit with the origin at the bottom left: a shown size of 960 x 640
    // maps x from 0 to 960 and y from 0 to 640.
    projection_ = Mat4::ortho(0.f, shown.width, 0.f, shown.height, -1024.f, 1024.f);
    GLProgram::setProjection(projection_);
}

void Director::drawScene() {
    lastFrameShown_ = false;
    lastRedrawnShare_ = 0.0;
    if (!view_ || !view_->getWindow()) return;
    // The window may have been resized since the last frame.
    updateProjection();
    int drawableW = 0, drawableH = 0;
    view_->getDrawableSize(&drawableW, &drawableH);
    int x = 0, y = 0, w = 0, h = 0;
    view_->getDrawableViewport(&x, &y, &w, &h);
    glViewport(x, y, w, h);
    if (runningScene_) runningScene_->visit(renderer_, Mat4(), 0);

    // The pixels outside what the scene's draws report (the bars, where everything lands)
    // change only with these.
    const Color3B bars = view_->getBarColor();
    const int viewport[4] = {x, y, w, h};
    const bool whole =
        view_ != drawnView_ || view_->getSurfaceGeneration() != drawnSurface_ ||
        std::memcmp(viewport, drawnViewport_, sizeof viewport) != 0 ||
        !std::equal(std::begin(projection_.m), std::end(projection_.m), std::begin(drawnProjection_.m)) ||
        !(bars.r == drawnBars_.r && bars.g == drawnBars_.g && bars.b == drawnBars_.b);
    const std::vector<DamageTracker::Box>& rects =
        renderer_->prepareFrame(drawableW, drawableH, view_->getBackBufferAge(), whole);
    if (rects.empty()) {
        // Nothing on screen changed: no drawing and no swap; the loop goes on as ever.
        renderer_->endFrame(false);
        return;
    }
    drawnView_ = view_;
    drawnSurface_ = view_->getSurfaceGeneration();
    std::memcpy(drawnViewport_, viewport, sizeof viewport);
    drawnProjection_ = projection_;
    drawnBars_ = bars;

    glClearColor(bars.r / 255.f, bars.g / 255.f, bars.b / 255.f, 1.f);
    const bool scissored = !renderer_->getDamageTracker().isWhole();
    // Where the first draws of the frame have stayed the same a while, a rectangle starts from
    // their kept picture, which already holds the clear colour.
    const bool fromUnderlay = renderer_->prepareUnderlay() && scissored;
    if (scissored) glEnable(GL_SCISSOR_TEST);
    for (const DamageTracker::Box& rect : rects) {
        if (scissored) glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
        if (!fromUnderlay) {
            glViewport(0, 0, drawableW, drawableH);
            glClear(GL_COLOR_BUFFER_BIT);
            glViewport(x, y, w, h);
        }
        renderer_->renderPass(rect);
    }
    if (scissored) glDisable(GL_SCISSOR_TEST);
    lastRedrawnShare_ = renderer_->getDamageTracker().redrawnShare();
    renderer_->endFrame(true);
    lastFrameShown_ = true;
    view_->swapBuffers(scissored ? &rects : nullptr);
}

void Director::visibleSizeChanged() {
    // The running scene is usually on the stack too; this list keeps it from being told twice.
    std::vector<Scene*> told;
    auto tell = [&told, this](Scene* scene) {
        if (!scene || std::find(told.begin(), told.end(), scene) != told.end()) return;
        told.push_back(scene);
        scene->onVisibleSizeChanged(getVisibleSize());
    };
    // Loops over a copy, since a scene may change the stack in answer to the call.
    for (Scene* scene : std::vector<Scene*>(sceneStack_)) tell(scene);
    tell(runningScene_);
    tell(nextScene_);
}

}  // namespace tern
