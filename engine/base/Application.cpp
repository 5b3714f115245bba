#include "base/Application.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <SDL2/SDL.h>
#if !defined(__EMSCRIPTEN__)
#include <signal.h>
#endif

#include "base/Director.h"
#include "base/FramePacer.h"
#include "base/GLView.h"
#include "core/AutoreleasePool.h"
#include "core/Log.h"
#include "input/EventDispatcher.h"
#include "input/GamepadInput.h"
#include "input/InputSource.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"

namespace tern {

namespace {

Application* currentApplication = nullptr;

#if !defined(__EMSCRIPTEN__)
// SDL turns SIGINT and SIGTERM into a quit event; a closed terminal (SIGHUP) and Ctrl+Backslash
// (SIGQUIT) must end the run the same way, through the loop, so that the saves under way
// reach the disk instead of dying with the process.
volatile std::sig_atomic_t hangUpSignal = 0;

void onHangUp(int signal) { hangUpSignal = signal; }

class HangUpSignals {
public:
    HangUpSignals() {
        hangUpSignal = 0;
        for (size_t i = 0; i < kCount; ++i) {
            struct sigaction action = {};
            action.sa_handler = onHangUp;
            sigemptyset(&action.sa_mask);
            installed_[i] = false;
            if (sigaction(kSignals[i], nullptr, &previous_[i]) != 0) continue;
            // A signal the caller chose to ignore (nohup) stays ignored.
            if (previous_[i].sa_handler != SIG_DFL) continue;
            installed_[i] = sigaction(kSignals[i], &action, nullptr) == 0;
        }
    }
    ~HangUpSignals() {
        for (size_t i = 0; i < kCount; ++i)
            if (installed_[i]) sigaction(kSignals[i], &previous_[i], nullptr);
    }
    HangUpSignals(const HangUpSignals&) = delete;
    HangUpSignals& operator=(const HangUpSignals&) = delete;
    static bool received() { return hangUpSignal != 0; }

private:
    static constexpr size_t kCount = 2;
    static constexpr int kSignals[kCount] = {SIGHUP, SIGQUIT};
    struct sigaction previous_[kCount];
    bool installed_[kCount];
};
#endif

KeyCode keyCodeFor(SDL_Keycode key, Uint16 modifiers) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::KEY_BACK;
        case SDLK_SPACE:
            return KeyCode::KEY_SPACE;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // Alt+Enter is the other fullscreen key.
            return (modifiers & KMOD_ALT) ? KeyCode::KEY_F11 : KeyCode::KEY_ENTER;
        case SDLK_LEFT:
            return KeyCode::KEY_LEFT_ARROW;
        case SDLK_RIGHT:
            return KeyCode::KEY_RIGHT_ARROW;
        case SDLK_UP:
            return KeyCode::KEY_UP_ARROW;
        case SDLK_DOWN:
            return KeyCode::KEY_DOWN_ARROW;
        case SDLK_PAUSE:
            return KeyCode::KEY_PAUSE;
        case SDLK_TAB:
            return KeyCode::KEY_TAB;
        case SDLK_PAGEUP:
            return KeyCode::KEY_PAGE_UP;
        case SDLK_PAGEDOWN:
            return KeyCode::KEY_PAGE_DOWN;
        case SDLK_F11:
            return KeyCode::KEY_F11;
        case SDLK_a:
            return KeyCode::KEY_A;
        case SDLK_d:
            return KeyCode::KEY_D;
        case SDLK_m:
            return KeyCode::KEY_M;
        case SDLK_n:
            return KeyCode::KEY_N;
        case SDLK_p:
            return KeyCode::KEY_P;
        case SDLK_r:
            return KeyCode::KEY_R;
        case SDLK_s:
            return KeyCode::KEY_S;
        case SDLK_w:
            return KeyCode::KEY_W;
        default:
            return KeyCode::KEY_OTHER;
    }
}

// Finger ids are 64-bit and may be 0; the mouse owns touch id 0.
int touchIdForFinger(SDL_FingerID finger) { return 1 + static_cast<int>(static_cast<uint64_t>(finger) & 0x3fffffff); }

// Returns false after a log line when there are no pixels or a step fails. run() does not look at
// the result, so a picture that cannot be written leaves the exit code at 0.
bool saveScreenshot(GLView* view, const std::string& path) {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = view->readPixels(&w, &h);
    if (pixels.empty()) {
        log("Screenshot \"%s\": no frame to save", path.c_str());
        return false;
    }
    Image* image = Image::create();
    // The tests run left to right and stop at the first failure, so no file is written from an
    // image that did not take the pixels.
    if (!image || !image->initWithRawData(pixels.data(), w, h) || !image->saveToPNG(path)) {
        log("Screenshot \"%s\" could not be written", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

Application::Application() {
    currentApplication = this;
    // Controller events get dispatchInput() as their outlet, so they pass the same filter and
    // observer as keys and touches. The callback holds this, which is why the destructor deletes
    // the gamepads.
    gamepads_ = new GamepadInput([this](const InputEvent& event) { dispatchInput(event); });
}

Application::~Application() {
    delete gamepads_;
    // If a newer application has registered itself in the meantime, its registration must survive
    // the end of this one.
    if (currentApplication == this) currentApplication = nullptr;
}

Application* Application::getInstance() { return currentApplication; }

void Application::nameWindows(const std::string& appId) {
    if (appId.empty()) return;
    // SDL reads these when its video starts; a class the user set by hand wins.
    setenv("SDL_VIDEO_X11_WMCLASS", appId.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", appId.c_str(), 0);
}

int Application::run(const RunOptions& options) {
#if !defined(__EMSCRIPTEN__)
    const HangUpSignals hangUps;
#endif
    if (options.headless) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    nameWindows(options.appId);
    // Touches and the mouse are told apart here; SDL's synthesised twins would double them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    startFailure_.clear();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        return failToStart(std::string("SDL could not start: ") + SDL_GetError());
    if (!options.headless) {
        // When no display answers, SDL takes the next driver that works, and the offscreen one
        // always does: the game would run at full speed in a window nobody sees.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
        if (invisible && !(asked && std::strcmp(asked, driver) == 0)) {
            const std::string why = std::string("no window could be opened: the display did not answer and SDL ") +
                                    "fell back to its invisible \"" + driver + "\" video driver";
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return failToStart(why);
        }
    }

    Director* director = Director::getInstance();
    if (!director->getOpenGLView()) {
        const std::string title = options.title.empty() ? std::string("tern") : options.title;
        const bool haveDesign = options.designWidth > 0.f && options.designHeight > 0.f;
        GLView* view = nullptr;
        int width = options.windowWidth, height = options.windowHeight;
        if (width > 0 && height > 0 && options.fitWindowToDisplay)
            GLView::fitToDisplay(&width, &height, options.minWindowWidth, options.minWindowHeight);
        if (width > 0 && height > 0)
            view = GLView::createWithRect(title, width, height);
        else if (options.headless && haveDesign)
            // An offscreen display has no real size to fit; use the design's own.
            view = GLView::createWithRect(title, static_cast<int>(options.designWidth),
                                          static_cast<int>(options.designHeight));
        else
            view = GLView::createFittingScreen(title, haveDesign ? options.designWidth / options.designHeight : 0.f);
        if (!view) return failToStart("no window could be opened (" + std::string(SDL_GetError()) + ")");
        if (haveDesign)
            view->setDesignResolutionSize(options.designWidth, options.designHeight, ResolutionPolicy::FIXED_WIDTH);
        view->setVisibleAspectRange(options.narrowestAspect, options.widestAspect);
        view->setMinimumFrameSize(options.minWindowWidth, options.minWindowHeight);
        view->keepFrameWithinDisplay(options.minWindowWidth, options.minWindowHeight);
        if (!options.iconPath.empty()) view->setIcon(FileUtils::getInstance()->fullPathForFilename(options.iconPath));
        if (options.fullscreen) view->setFullscreen(true);
        director->setOpenGLView(view);
    }
    GLView* view = director->getOpenGLView();
    if (!options.screenshotPath.empty()) view->setKeepLastFrame(true);

    if (!applicationDidFinishLaunching()) {
        log("Application did not finish launching");
        director->popToRootAndClear();
        AutoreleasePool::getInstance()->clear();
        return 1;
    }

    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    FramePacer pacer;
    pacer.configure(director->getAnimationInterval(), view->hasVsync(), view->getRefreshRate());
    long frames = 0;
    std::vector<InputEvent> fed;
    while (!director->isEndRequested() && (options.maxFrames < 0 || frames < options.maxFrames)) {
        frameNumber_ = frames;
        // Controllers are optional: without the subsystem the keyboard and mouse still play.
        // Looking for them (the input devices, udev) waits until the first frame is on screen;
        // SDL then reports the ones already plugged in as arriving.
        if (frames == 1 && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            log("Gamepads are not available: %s", SDL_GetError());
        SDL_Event event;
        while (SDL_PollEvent(&event)) handleEvent(&event);
#if !defined(__EMSCRIPTEN__)
        if (HangUpSignals::received()) director->end();
#endif
        if (director->isEndRequested()) break;
        if (inputSource_) {
            fed.clear();
            inputSource_->eventsForFrame(frames, &fed);
            Uint64 lookedForQuit = SDL_GetPerformanceCounter();
            for (size_t i = 0; i < fed.size(); ++i) {
                // A recorded frame may hold millions of inputs, some slow (a window resized);
                // a quit (SIGTERM, the window closed) is looked for every few milliseconds
                // between them, not only once the frame is over.
                if (i % 16 == 15) {
                    const Uint64 now = SDL_GetPerformanceCounter();
                    if (static_cast<double>(now - lookedForQuit) > frequency / 200.0) {
                        lookedForQuit = now;
                        if (quitArrived()) break;
                    }
                }
                dispatchInput(fed[i]);
            }
            const long end = inputSource_->endFrame();
            if (director->isEndRequested() || (end >= 0 && frames >= end)) break;
        }

        director->mainLoop();
        if (frameObserver_) frameObserver_(frames);
        ++frames;

        if (!view->isHeadless()) {
            const double wait = pacer.afterFrame(static_cast<double>(SDL_GetPerformanceCounter()) / frequency,
                                                 director->wasLastFrameShown());
            if (wait > 0.0) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
        }
    }

    frameNumber_ = frames;
    if (!options.screenshotPath.empty()) saveScreenshot(view, options.screenshotPath);
    director->popToRootAndClear();
    AutoreleasePool::getInstance()->clear();
    // Quitting, from the window or from the game: every save handed over reaches the disk, and
    // one that failed gets one more try.
    UserDefault::finishSavesAtQuit();
    director->resetEndRequest();
    return 0;
}

int Application::failToStart(const std::string& why) {
    log("%s", why.c_str());
    startFailure_ = why;
    return 1;
}

bool Application::quitArrived() {
    Director* director = Director::getInstance();
    // SDL turns SIGTERM and SIGINT into a quit event when its events are pumped.
    SDL_PumpEvents();
    if (SDL_HasEvent(SDL_QUIT)) director->end();
#if !defined(__EMSCRIPTEN__)
    if (HangUpSignals::received()) director->end();
#endif
    return director->isEndRequested();
}

void Application::handleEvent(const void* sdlEvent) {
    if (!sdlEvent) return;
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    // The window lost what it showed (uncovered, say): the next frame puts all of it back, even
    // where nothing changed. Not an input, so replays and the built-in player get it too.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED)
        director->getRenderer()->invalidateFrame();
    if (inputSource_) {
        // A replay or a built-in player is the only input; the window can still be closed.
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
            director->end();
        return;
    }
    if (gamepads_->handleEvent(sdlEvent)) return;

    switch (e.type) {
        case SDL_QUIT:
            director->end();
            break;

        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (view && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                dispatchInput(InputEvent::touch(
                    e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::TouchBegan : InputEvent::Kind::TouchEnded, 0,
                    view->convertToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y))));
            break;
        case SDL_MOUSEMOTION:
            if (view && e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
                dispatchInput(InputEvent::touch(
                    InputEvent::Kind::TouchMoved, 0,
                    view->convertToDesign(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))));
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            const float steps =
                static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
            if (steps != 0.f) dispatchInput(InputEvent::scroll(steps));
            break;
        }

        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (!view) break;
            // Finger coordinates are normalised to the window.
            Size frame = view->getFrameSize();
            Vec2 p = view->convertToDesign(e.tfinger.x * frame.width, e.tfinger.y * frame.height);
            const InputEvent::Kind kind = e.type == SDL_FINGERDOWN     ? InputEvent::Kind::TouchBegan
                                          : e.type == SDL_FINGERMOTION ? InputEvent::Kind::TouchMoved
                                                                       : InputEvent::Kind::TouchEnded;
            dispatchInput(InputEvent::touch(kind, touchIdForFinger(e.tfinger.fingerId), p));
            break;
        }

        case SDL_KEYDOWN:
            if (!e.key.repeat)
                dispatchInput(InputEvent::keyEvent(keyCodeFor(e.key.keysym.sym, e.key.keysym.mod), true));
            break;
        case SDL_KEYUP:
            dispatchInput(InputEvent::keyEvent(keyCodeFor(e.key.keysym.sym, e.key.keysym.mod), false));
            break;

        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    dispatchInput(InputEvent::simple(InputEvent::Kind::Background));
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    dispatchInput(InputEvent::simple(InputEvent::Kind::Foreground));
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    dispatchInput(InputEvent::simple(InputEvent::Kind::FocusLost));
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    dispatchInput(InputEvent::simple(InputEvent::Kind::FocusGained));
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    dispatchInput(InputEvent::windowSize(e.window.data1, e.window.data2));
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    director->end();
                    break;
                default:
                    break;
            }
            break;

        case SDL_APP_WILLENTERBACKGROUND:
            dispatchInput(InputEvent::simple(InputEvent::Kind::Background));
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            dispatchInput(InputEvent::simple(InputEvent::Kind::Foreground));
            break;
        default:
            break;
    }
}

// An early return skips the observer as well as the delivery, so a recorder does not hold inputs
// the engine never acted on.
void Application::dispatchInput(const InputEvent& event) {
    // The window reports one resize twice (size changed, resized), and a focus or background
    // change may come from more than one event: only a real change is passed on, so that a
    // recording holds each once.
    GLView* view = Director::getInstance()->getOpenGLView();
    switch (event.kind) {
        case InputEvent::Kind::WindowSize:
            if (event.width <= 0 || event.height <= 0) return;
            // Once deliver() has given the view 800 x 600, a second report of 800 x 600 stops
            // here. Without a view there is nothing to compare, and any positive size passes.
            if (view && view->getFrameSize() == Size(static_cast<float>(event.width), static_cast<float>(event.height)))
                return;
            break;
        case InputEvent::Kind::Background:
            if (inBackground_) return;
            break;
        case InputEvent::Kind::Foreground:
            if (!inBackground_) return;
            break;
        case InputEvent::Kind::FocusLost:
            if (!focused_) return;
            break;
        case InputEvent::Kind::FocusGained:
            if (focused_) return;
            break;
        case InputEvent::Kind::DialogAnswer:
            // Answers reach the dialog itself, not the scene.
            return;
        default:
            break;
    }
    // The observer comes first, so if handling this input dispatches another one, the two are
    // still observed in the order they happened.
    if (inputObserver_) inputObserver_(event);
    deliver(event);
}

void Application::deliver(const InputEvent& event) {
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director->getEventDispatcher();
    switch (event.kind) {
        case InputEvent::Kind::TouchBegan:
            dispatcher->dispatchTouchBegan(event.touchId, event.location);
            break;
        case InputEvent::Kind::TouchMoved:
            dispatcher->dispatchTouchMoved(event.touchId, event.location);
            break;
        case InputEvent::Kind::TouchEnded:
            dispatcher->dispatchTouchEnded(event.touchId, event.location);
            break;
        case InputEvent::Kind::TouchCancelled:
            dispatcher->dispatchTouchCancelled(event.touchId, event.location);
            break;
        case InputEvent::Kind::KeyPressed:
        case InputEvent::Kind::KeyReleased:
            dispatcher->dispatchKey(event.key, event.kind == InputEvent::Kind::KeyPressed);
            break;
        case InputEvent::Kind::Scroll:
            dispatcher->dispatchScroll(event.amount);
            break;
        case InputEvent::Kind::WindowSize:
            if (GLView* view = director->getOpenGLView()) {
                const Size before = view->getVisibleSize();
                // Told first, while the window is as the event found it (fullscreen or not).
                applicationDidResizeWindow(event.width, event.height);
                view->setFrameSize(event.width, event.height);
                if (!(view->getVisibleSize() == before)) director->visibleSizeChanged();
            }
            break;
        case InputEvent::Kind::Background:
            enterBackground();
            break;
        case InputEvent::Kind::Foreground:
            enterForeground();
            break;
        case InputEvent::Kind::FocusLost:
            focused_ = false;
            applicationDidLoseFocus();
            break;
        case InputEvent::Kind::FocusGained:
            focused_ = true;
            applicationDidGainFocus();
            break;
        case InputEvent::Kind::DialogAnswer:
            break;
    }
}

// Checks the flag itself because it can also be called directly, past dispatchInput() and its
// observer. The flag changes before the call-back, which therefore sees isInBackground() as true,
// and saves made in the call-back are included in the flush that follows.
void Application::enterBackground() {
    if (inBackground_) return;
    inBackground_ = true;
    applicationDidEnterBackground();
    // A program in the background may be ended without another word: its saves go to disk now.
    UserDefault::finishPendingSaves();
}

// The mirror of enterBackground(): without a background phase before it, the call does nothing, so
// the call-backs come in pairs.
void Application::enterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    applicationWillEnterForeground();
}

}  // namespace tern
