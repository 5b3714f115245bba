#include "platform/web/BrowserLoop.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <vector>

#include <SDL2/SDL.h>

#include "base/Application.h"
#include "base/Director.h"
#include "base/GLView.h"
#include "core/Log.h"
#include "input/InputEvent.h"
#include "input/InputSource.h"
#include "platform/UserDefault.h"
#include "platform/web/BrowserStorage.h"

// clang-format off
EM_JS(void, tern_page_start_failed, (const char* reason), {
    var text = UTF8ToString(reason);
    if (Module.onStartFailure) Module.onStartFailure(text);
});

EM_JS(void, tern_page_first_frame, (), {
    if (Module.onFirstFrame) Module.onFirstFrame();
});
// clang-format on

namespace tern {

namespace {

Application* application = nullptr;
bool started = false;
bool failed = false;
long frameCount = 0;
double nextFrameAt = 0.0;  // ms, the browser's clock

void fail(const char* reason) {
    failed = true;
    log("%s", reason);
    tern_page_start_failed(reason);
    emscripten_cancel_main_loop();
}

bool start() {
    // Touches and the mouse are told apart by the engine; SDL's synthesised twins would double them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        fail("The game could not start in this browser.");
        return false;
    }
    // The page sizes the canvas with its style sheet; the window takes that size in CSS
    // pixels and SDL gives it a drawing buffer of as many device pixels.
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    Director* director = Director::getInstance();
    GLView* view = GLView::createWithRect("Quillane", static_cast<int>(cssWidth), static_cast<int>(cssHeight));
    if (!view) {
        fail("This browser cannot draw the game: WebGL is not available.");
        return false;
    }
    director->setOpenGLView(view);
    if (!application->applicationDidFinishLaunching()) {
        fail("The game could not start.");
        return false;
    }
    return true;
}

void frame(void*) {
    if (failed) return;
    BrowserStorage::update();
    if (!started) {
        if (BrowserStorage::state() == BrowserStorage::State::Loading) return;
        started = true;
        UserDefault::setAfterFlush([] { BrowserStorage::persist(); });
        if (!start()) return;
        nextFrameAt = emscripten_get_now();
    }

    SDL_Event event;
    while (SDL_PollEvent(&event)) application->handleEvent(&event);
    Director* director = Director::getInstance();
    // A page is never closed from inside: the browser owns the tab.
    if (director->isEndRequested()) director->resetEndRequest();

    // Animation frames come at the display's rate; the game steps at its own interval, so a
    // 120 Hz screen runs every other one and a slow machine drops the backlog instead of
    // bursting to catch up.
    const double interval = director->getAnimationInterval() * 1000.0;
    const double now = emscripten_get_now();
    if (now + 2.0 < nextFrameAt) return;
    nextFrameAt += interval;
    if (now - nextFrameAt > interval * 5) nextFrameAt = now;

    // A built-in player feeds the frame as on the desktop, and lets go at its end frame.
    if (InputSource* source = application->getInputSource()) {
        std::vector<InputEvent> fed;
        source->eventsForFrame(frameCount, &fed);
        for (const InputEvent& input : fed) application->dispatchInput(input);
        const long end = source->endFrame();
        if (end >= 0 && frameCount >= end) application->setInputSource(nullptr);
    }

    director->mainLoop();
    if (++frameCount == 1) tern_page_first_frame();
}

}  // namespace

void BrowserLoop::run(Application* app) {
    application = app;
    emscripten_set_main_loop_arg(frame, nullptr, 0, 1);
}

long BrowserLoop::frames() { return frameCount; }

}  // namespace tern

// The page's back gesture or back key, as the phone's back key: it goes through the same event
// queue as every other key.
extern "C" EMSCRIPTEN_KEEPALIVE void tern_browser_back() {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = SDLK_AC_BACK;
    event.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    SDL_PushEvent(&event);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

// The page cannot be played for now (a phone turned on its side) or can again: as the window
// losing and regaining the player's attention, which pauses a level.
extern "C" EMSCRIPTEN_KEEPALIVE void tern_browser_focus(int focused) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
}
