/*
 * Lets tests run the engine without a screen or sound device, feed it input and look at what it
 * drew. Touches, keys and scrolls are wrapped as InputEvents and all leave through send, while
 * frames run only when runFrames or reset calls the director's main loop. Gestures such as tap and
 * drag therefore put frames between their events. Call setDesign before setUpHeadless, and
 * setUpHeadless before running frames; reset separates one test from the next. The design and the
 * frame observer are kept for the whole process and outlive a reset.
 */
#include "testing/TestDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <SDL2/SDL.h>

#include "base/Application.h"
#include "base/Director.h"
#include "base/GLView.h"
#include "core/AutoreleasePool.h"
#include "core/Log.h"
#include "core/LogOnce.h"
#include "input/EventDispatcher.h"
#include "platform/Dialog.h"
#include "platform/UserDefault.h"
#include "renderer/Image.h"

namespace tern {

namespace {
EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

// Through the application's one input path when there is an application, as a player's input
// goes; straight to the dispatcher in tests that run scenes without one.
void send(const InputEvent& event) {
    // With an application present the event must not go on to the dispatcher below as well, or the
    // scene could receive it twice.
    if (Application* app = Application::getInstance()) {
        app->dispatchInput(event);
        return;
    }
    switch (event.kind) {
        case InputEvent::Kind::TouchBegan:
            dispatcher()->dispatchTouchBegan(event.touchId, event.location);
            break;
        case InputEvent::Kind::TouchMoved:
            dispatcher()->dispatchTouchMoved(event.touchId, event.location);
            break;
        case InputEvent::Kind::TouchEnded:
            dispatcher()->dispatchTouchEnded(event.touchId, event.location);
            break;
        case InputEvent::Kind::TouchCancelled:
            dispatcher()->dispatchTouchCancelled(event.touchId, event.location);
            break;
        case InputEvent::Kind::KeyPressed:
        case InputEvent::Kind::KeyReleased:
            dispatcher()->dispatchKey(event.key, event.kind == InputEvent::Kind::KeyPressed);
            break;
        case InputEvent::Kind::Scroll:
            dispatcher()->dispatchScroll(event.amount);
            break;
        default:
            break;
    }
}
}  // namespace

namespace {
// A common phone shape until the program under test names its own design.
std::string designTitle = "tern";
Size designSize(640.f, 1136.f);
}  // namespace

void TestDriver::setDesign(const std::string& title, float width, float height) {
    designTitle = title;
    // A size that is not positive in both directions leaves the earlier one in place, though the
    // title still changes.
    if (width > 0.f && height > 0.f) designSize = Size(width, height);
}

bool TestDriver::setUpHeadless(int pixelWidth, int pixelHeight) {
    // SDL reads these when its video and audio start, so they have to be set before the window is
    // created below. The last argument overrides values already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Keeps SDL from making mouse events out of touches and touches out of mouse events, which
    // would report one action twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Both sizes must be positive or neither counts: 800 by 0 gives a window of the whole design
    // size, 640 by 1136 unless setDesign changed it.
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        pixelWidth = static_cast<int>(designSize.width);
        pixelHeight = static_cast<int>(designSize.height);
    }
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (view) {
        view->setFrameSize(pixelWidth, pixelHeight);
    } else {
        view = GLView::createWithRect(designTitle, pixelWidth, pixelHeight);
        if (!view) return false;
        director->setOpenGLView(view);
    }
    view->setDesignResolutionSize(designSize.width, designSize.height, ResolutionPolicy::FIXED_WIDTH);
    // Needs the visible size that the line above has just settled, so the order matters. A design
    // width of 640 over a visible width of 640 gives a factor of 1.
    director->setContentScaleFactor(designSize.width / view->getVisibleSize().width);
    director->setAnimationInterval(1.0 / 60.0);
    director->startAnimation();
    // Objects autoreleased during the setup go now instead of during the first test's frames.
    AutoreleasePool::getInstance()->clear();
    return true;
}

void TestDriver::reset() {
    // A test's saves end with it, as at the end of a run.
    UserDefault::finishPendingSaves();
    Director* director = Director::getInstance();
    director->popToRootAndClear();
    director->startAnimation();
    director->resetEndRequest();
    dispatcher()->removeAllEventListeners();
    // A TransitionFade switches the dispatcher off while it runs, so a test may end with input
    // still disabled.
    dispatcher()->setEnabled(true);
    dispatcher()->forgetKeyNavigation();
    // The hook may refer to objects of the test that set it, which need not exist in the next one.
    Dialog::setAnswerHook(nullptr);
    forgetLoggedOnce();
    // Runs after the scenes and listeners are dropped, so no listener of the finished test hears
    // this frame. The pool is cleared last to take in whatever the frame itself autoreleased.
    director->mainLoop();
    AutoreleasePool::getInstance()->clear();
}

namespace {
std::function<void()>& frameObserver() {
    // Created on first use, so an observer can be set even while other static objects are still
    // being built.
    static std::function<void()> observer;
    return observer;
}
}  // namespace

void TestDriver::setFrameObserver(std::function<void()> observer) { frameObserver() = std::move(observer); }

void TestDriver::runFrames(int n) {
    Director* director = Director::getInstance();
    for (int i = 0; i < n; ++i) {
        // Nobody reads the offscreen window's events; keep its queue from growing.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        director->mainLoop();
        // Called once the frame is complete, so the observer can read its pixels. The frame that
        // reset runs does not pass here and goes unobserved.
        if (frameObserver()) frameObserver()();
    }
}

void TestDriver::runSeconds(float seconds) {
    // The interval is seconds per frame, so the division gives frames: 0.51 s at 60 Hz is 30.6,
    // which rounds up to 31.
    double interval = Director::getInstance()->getAnimationInterval();
    // A hair under a whole frame count is that count: 0.5 s at 60 Hz is 30 frames, not 31.
    int frames = static_cast<int>(std::ceil(seconds / interval - 1e-4));
    // Zero or negative seconds run no frame.
    runFrames(std::max(0, frames));
}

// Runs no frame itself, so the caller decides how much game time passes before the next event. One
// finger keeps its id from start to end; fingers held down together need different ids.
void TestDriver::touchBegan(const Vec2& designPoint, int id) {
    send(InputEvent::touch(InputEvent::Kind::TouchBegan, id, designPoint));
}

void TestDriver::touchMoved(const Vec2& designPoint, int id) {
    send(InputEvent::touch(InputEvent::Kind::TouchMoved, id, designPoint));
}

void TestDriver::touchEnded(const Vec2& designPoint, int id) {
    send(InputEvent::touch(InputEvent::Kind::TouchEnded, id, designPoint));
}

void TestDriver::touchCancelled(const Vec2& designPoint, int id) {
    send(InputEvent::touch(InputEvent::Kind::TouchCancelled, id, designPoint));
}

void TestDriver::deliver(const InputEvent& event) { send(event); }

void TestDriver::tap(const Vec2& designPoint) {
    touchBegan(designPoint);
    // Gives the scene one frame with the finger down, so press and release do not fall into the
    // same frame.
    runFrames(1);
    touchEnded(designPoint);
    runFrames(1);
}

void TestDriver::drag(const Vec2& from, const Vec2& to, int frames) {
    // At least one step, which also keeps the division below from dividing by zero.
    frames = std::max(1, frames);
    touchBegan(from);
    runFrames(1);
    for (int i = 1; i <= frames; ++i) {
        // t ends at exactly 1, so the last move already lies on the end point. From x 0 to 60 in 6
        // frames the moves go to 10, 20 and so on up to 60; with the frames after press and
        // release that makes 8 frames in all.
        float t = static_cast<float>(i) / static_cast<float>(frames);
        touchMoved(from + (to - from) * t);
        runFrames(1);
    }
    touchEnded(to);
    runFrames(1);
}

void TestDriver::keyPressed(KeyCode code) { send(InputEvent::keyEvent(code, true)); }

void TestDriver::keyReleased(KeyCode code) { send(InputEvent::keyEvent(code, false)); }

void TestDriver::keyTyped(KeyCode code) {
    keyPressed(code);
    runFrames(1);
    keyReleased(code);
    runFrames(1);
}

void TestDriver::scroll(float steps) { send(InputEvent::scroll(steps)); }

Color4B TestDriver::pixelAt(const Vec2& designPoint) {
    GLView* view = Director::getInstance()->getOpenGLView();
    // All zeros also stands for a missing window or an empty drawable, so a caller cannot tell
    // these from a transparent black pixel.
    if (!view || !view->getWindow()) return Color4B(0, 0, 0, 0);
    int w = 0, h = 0;
    view->getDrawableSize(&w, &h);
    if (w <= 0 || h <= 0) return Color4B(0, 0, 0, 0);
    // GL rows count from the bottom, like design units.
    const Vec2 pixel = view->designToDrawable(designPoint);
    // A point on the far edge falls one past the last pixel: x 640 in a drawable 640 wide is
    // clamped to 639. What glReadPixels returns outside the framebuffer is undefined.
    int x = std::clamp(static_cast<int>(pixel.x), 0, w - 1);
    int y = std::clamp(static_cast<int>(pixel.y), 0, h - 1);
    unsigned char rgba[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Color4B(rgba[0], rgba[1], rgba[2], rgba[3]);
}

std::vector<uint8_t> TestDriver::readFramebuffer(int* width, int* height) {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) {
        if (width) *width = 0;
        if (height) *height = 0;
        return {};
    }
    return view->readPixels(width, height);
}

bool TestDriver::saveScreenshot(const std::string& path) {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = readFramebuffer(&w, &h);
    // Without pixels no file is written.
    if (pixels.empty()) return false;
    Image* image = Image::create();
    // The steps stop at the first failure, so the PNG is saved only after the image has accepted
    // the pixels.
    return image && image->initWithRawData(pixels.data(), w, h) && image->saveToPNG(path);
}

}  // namespace tern
