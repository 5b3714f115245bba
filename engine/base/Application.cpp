#include "base/Application.h"

#include <cstdlib>

#include <SDL2/SDL.h>

#include "base/Director.h"
#include "base/GLView.h"
#include "core/AutoreleasePool.h"
#include "core/Log.h"
#include "input/EventDispatcher.h"
#include "renderer/Image.h"

namespace tern {

namespace {

Application* currentApplication = nullptr;

KeyCode keyCodeFor(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::KEY_BACK;
        case SDLK_SPACE:
            return KeyCode::KEY_SPACE;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::KEY_ENTER;
        case SDLK_LEFT:
            return KeyCode::KEY_LEFT_ARROW;
        case SDLK_RIGHT:
            return KeyCode::KEY_RIGHT_ARROW;
        case SDLK_UP:
            return KeyCode::KEY_UP_ARROW;
        case SDLK_DOWN:
            return KeyCode::KEY_DOWN_ARROW;
        default:
            return KeyCode::KEY_OTHER;
    }
}

// Finger ids are 64-bit and may be 0; the mouse owns touch id 0.
int touchIdForFinger(SDL_FingerID finger) { return 1 + static_cast<int>(static_cast<uint64_t>(finger) & 0x3fffffff); }

bool saveScreenshot(GLView* view, const std::string& path) {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = view->readPixels(&w, &h);
    if (pixels.empty()) {
        log("Screenshot \"%s\": no frame to save", path.c_str());
        return false;
    }
    Image* image = Image::create();
    if (!image || !image->initWithRawData(pixels.data(), w, h) || !image->saveToPNG(path)) {
        log("Screenshot \"%s\" could not be written", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

Application::Application() { currentApplication = this; }

Application::~Application() {
    if (currentApplication == this) currentApplication = nullptr;
}

Application* Application::getInstance() { return currentApplication; }

int Application::run(const RunOptions& options) {
    if (options.headless) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // Touches and the mouse are told apart here; SDL's synthesised twins would double them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        log("SDL could not start: %s", SDL_GetError());
        return 1;
    }

    Director* director = Director::getInstance();
    if (!director->getOpenGLView()) {
        const std::string title = options.title.empty() ? std::string("tern") : options.title;
        const bool haveDesign = options.designWidth > 0.f && options.designHeight > 0.f;
        GLView* view = nullptr;
        if (options.windowWidth > 0 && options.windowHeight > 0)
            view = GLView::createWithRect(title, options.windowWidth, options.windowHeight);
        else if (options.headless && haveDesign)
            // An offscreen display has no real size to fit; use the design's own.
            view = GLView::createWithRect(title, static_cast<int>(options.designWidth),
                                          static_cast<int>(options.designHeight));
        else
            view = GLView::createFittingScreen(title, haveDesign ? options.designWidth / options.designHeight : 0.f);
        if (!view) return 1;
        if (haveDesign)
            view->setDesignResolutionSize(options.designWidth, options.designHeight, ResolutionPolicy::FIXED_WIDTH);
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

    const Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 nextFrame = SDL_GetPerformanceCounter();
    long frames = 0;
    while (!director->isEndRequested() && (options.maxFrames < 0 || frames < options.maxFrames)) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handleEvent(&event);
        if (director->isEndRequested()) break;

        director->mainLoop();
        ++frames;

        if (!view->isHeadless()) {
            Uint64 interval = static_cast<Uint64>(director->getAnimationInterval() * static_cast<double>(frequency));
            nextFrame += interval;
            Uint64 now = SDL_GetPerformanceCounter();
            if (now < nextFrame) {
                SDL_Delay(static_cast<Uint32>((nextFrame - now) * 1000 / frequency));
            } else if (now - nextFrame > interval * 5) {
                // Far behind (a debugger stop, a slow machine): drop the backlog, no catch-up burst.
                nextFrame = now;
            }
        }
    }

    if (!options.screenshotPath.empty()) saveScreenshot(view, options.screenshotPath);
    director->popToRootAndClear();
    AutoreleasePool::getInstance()->clear();
    director->resetEndRequest();
    return 0;
}

void Application::handleEvent(const void* sdlEvent) {
    if (!sdlEvent) return;
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director->getEventDispatcher();
    GLView* view = director->getOpenGLView();

    switch (e.type) {
        case SDL_QUIT:
            director->end();
            break;

        case SDL_MOUSEBUTTONDOWN:
            if (view && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                dispatcher->dispatchTouchBegan(
                    0, view->convertToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (view && e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
                dispatcher->dispatchTouchMoved(
                    0, view->convertToDesign(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (view && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                dispatcher->dispatchTouchEnded(
                    0, view->convertToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;

        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (!view) break;
            // Finger coordinates are normalised to the window.
            Size frame = view->getFrameSize();
            Vec2 p = view->convertToDesign(e.tfinger.x * frame.width, e.tfinger.y * frame.height);
            int id = touchIdForFinger(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN)
                dispatcher->dispatchTouchBegan(id, p);
            else if (e.type == SDL_FINGERMOTION)
                dispatcher->dispatchTouchMoved(id, p);
            else
                dispatcher->dispatchTouchEnded(id, p);
            break;
        }

        case SDL_KEYDOWN:
            if (!e.key.repeat) dispatcher->dispatchKey(keyCodeFor(e.key.keysym.sym), true);
            break;
        case SDL_KEYUP:
            dispatcher->dispatchKey(keyCodeFor(e.key.keysym.sym), false);
            break;

        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    enterBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    enterForeground();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    if (view) view->setFrameSize(e.window.data1, e.window.data2);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    director->end();
                    break;
                default:
                    break;
            }
            break;

        case SDL_APP_WILLENTERBACKGROUND:
            enterBackground();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            enterForeground();
            break;
        default:
            break;
    }
}

void Application::enterBackground() {
    if (inBackground_) return;
    inBackground_ = true;
    applicationDidEnterBackground();
}

void Application::enterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    applicationWillEnterForeground();
}

}  // namespace tern
