#include "base/GLView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL2/SDL.h>
#if TERN_HAVE_EGL
#include <EGL/egl.h>
#include <EGL/eglext.h>
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include "base/GLContextAttributes.h"
#include "core/Log.h"
#include "renderer/Image.h"

#ifdef __EMSCRIPTEN__
// SDL asks for the page's WebGL context without preserveDrawingBuffer; the game's canvas adds it
// to every request, so that the canvas keeps its pixels between the frames the page shows.
// clang-format off
EM_JS(void, keepCanvasDrawingBuffer, (), {
    var canvas = Module['canvas'];
    if (!canvas || canvas.ternKeepsDrawingBuffer) return;
    var getContext = canvas.getContext;
    canvas.getContext = function(type, attributes) {
        if (type === 'webgl' || type === 'webgl2' || type === 'experimental-webgl')
            attributes = Object.assign({}, attributes || {}, {'preserveDrawingBuffer': true});
        return getContext.call(canvas, type, attributes);
    };
    canvas.ternKeepsDrawingBuffer = true;
});
// clang-format on
#endif

namespace tern {

namespace {

bool initVideo() {
    // Both createFittingScreen and initWithRect call this, so a second call must be harmless; it
    // returns before raising SDL's subsystem count again.
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log("SDL video could not start: %s", SDL_GetError());
        return false;
    }
    return true;
}

// Rows from the top, as images are stored; GL reads them bottom first.
std::vector<uint8_t> readBackBuffer(int width, int height) {
    // The sides are widened to size_t before they are multiplied, so a large surface does not
    // overflow int.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (pixels.empty()) return pixels;
    // Rows come without padding, which the buffer of exactly width * 4 bytes a row relies on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> swap(row);
    // With an odd height the middle row stays put: of 5 rows, 0 and 4 change places, then 1 and 3,
    // and row 2 is already right.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* top = pixels.data() + static_cast<size_t>(y) * row;
        uint8_t* bottom = pixels.data() + static_cast<size_t>(height - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    return pixels;
}

}  // namespace

GLView* GLView::createWithRect(const std::string& title, int pixelWidth, int pixelHeight) {
    return createAutoreleased<GLView>(&GLView::initWithRect, title, pixelWidth, pixelHeight);
}

// Takes nine tenths of the usable height and derives the width from it, then works back from the
// width if that is too wide. On a usable 1920 x 1080, an aspect of 9/16 gives 546 x 972; an aspect
// of 2 would give 1944 x 972, so it becomes 1920 x 960.
GLView* GLView::createFittingScreen(const std::string& title, float aspect) {
    if (!initVideo()) return nullptr;
    // With no aspect asked for, a common phone shape.
    if (aspect <= 0.f) aspect = 9.f / 16.f;
    SDL_Rect usable{0, 0, 640, 1136};
    // On failure the fallback is assigned again, so the sizes below do not depend on what the call
    // left in the rectangle.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 640, 1136};
    // Leave room for window decorations.
    int height = std::max(200, usable.h * 9 / 10);
    int width = static_cast<int>(static_cast<float>(height) * aspect);
    if (width > usable.w) {
        width = usable.w;
        height = static_cast<int>(static_cast<float>(width) / aspect);
    }
    return createWithRect(title, std::max(1, width), std::max(1, height));
}

void GLView::fitToDisplay(int* width, int* height, int minWidth, int minHeight) {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        *width = std::min(*width, usable.w);
        *height = std::min(*height, usable.h);
    }
    *width = std::max({*width, minWidth, 1});
    *height = std::max({*height, minHeight, 1});
}

GLView::ScreenRect GLView::placeWithinArea(ScreenRect window, FrameExtents frame, ScreenRect area, int minWidth,
                                           int minHeight) {
    // One axis: the window's inside starts at `at` and is `size` long, its frame adds `before`
    // and `after`; the area starts at `from` and is `room` long.
    auto fit = [](int* at, int* size, int before, int after, int from, int room, int least) {
        if (*at - before >= from && *at + *size + after <= from + room) return;
        *size = std::max({std::min(*size, room - before - after), least, 1});
        *at = from + before + (room - before - after - *size) / 2;
    };
    fit(&window.x, &window.width, frame.left, frame.right, area.x, area.width, minWidth);
    fit(&window.y, &window.height, frame.top, frame.bottom, area.y, area.height, minHeight);
    return window;
}

void GLView::keepFrameWithinDisplay(int minWidth, int minHeight) {
    if (!window_ || headless_) return;
    // SDL learns the frame from the window manager's events once the window is shown; they are
    // read here and stay queued for the loop. A frameless window waits these 100 ms at most.
    FrameExtents frame;
    for (int tries = 0; tries < 6; ++tries) {
        if (tries > 0) SDL_Delay(20);
        SDL_PumpEvents();
        if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) return;
        if (frame.top || frame.left || frame.bottom || frame.right) break;
    }
    SDL_Rect usable{0, 0, 0, 0};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    ScreenRect now;
    SDL_GetWindowPosition(window_, &now.x, &now.y);
    SDL_GetWindowSize(window_, &now.width, &now.height);
    const ScreenRect placed =
        placeWithinArea(now, frame, ScreenRect{usable.x, usable.y, usable.w, usable.h}, minWidth, minHeight);
    if (placed == now) return;
    // The new size comes back as the window's resize, as a player's would: the frame size
    // follows then, when GL's drawable has that size too.
    if (placed.width != now.width || placed.height != now.height)
        SDL_SetWindowSize(window_, placed.width, placed.height);
    SDL_SetWindowPosition(window_, placed.x, placed.y);
}

bool GLView::initWithRect(const std::string& title, int pixelWidth, int pixelHeight) {
    if (!initVideo()) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    headless_ = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);

    setGLContextAttributes();

    pixelWidth = std::max(1, pixelWidth);
    pixelHeight = std::max(1, pixelHeight);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window_ =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, pixelWidth, pixelHeight, flags);
#ifdef __EMSCRIPTEN__
    // Kept, the canvas lets a frame draw only what changed.
    keepCanvasDrawingBuffer();
#endif
    SDL_GLContext context = window_ ? SDL_GL_CreateContext(window_) : nullptr;
    if (!window_) {
        log("Window could not be created: %s", SDL_GetError());
        return false;
    }
    if (!context) {
        log("OpenGL ES 2.0 context could not be created: %s", SDL_GetError());
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    context_ = context;
    SDL_GL_MakeCurrent(window_, context);
    // Headless frames run back to back; a desktop window follows the display.
    if (headless_) {
        SDL_GL_SetSwapInterval(0);
    } else {
        // Some drivers refuse a swap interval, others report one they do not keep: the frame
        // pacer checks the frames too.
        vsync_ = SDL_GL_SetSwapInterval(1) == 0 && SDL_GL_GetSwapInterval() == 1;
    }
    chooseBackBuffer();

    int w = pixelWidth, h = pixelHeight;
    SDL_GetWindowSize(window_, &w, &h);
    frameSize_ = Size(static_cast<float>(w), static_cast<float>(h));
    updateDesignResolution();
    return true;
}

// The context goes before the window it draws to. Either may be null after a failed initWithRect.
GLView::~GLView() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
}

// A size that is not positive is ignored and the former one stays. A valid one also resets the
// shown area, through updateDesignResolution.
void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0.f || height <= 0.f) return;
    designSize_ = Size(width, height);
    policy_ = policy;
    updateDesignResolution();
}

// Negative limits become 0, which means open. Limits given in the wrong order are exchanged, so
// the two clamps in updateDesignResolution cannot contradict each other.
void GLView::setVisibleAspectRange(float narrowest, float widest) {
    narrowestAspect_ = std::max(0.f, narrowest);
    widestAspect_ = std::max(0.f, widest);
    if (narrowestAspect_ > 0.f && widestAspect_ > 0.f && narrowestAspect_ > widestAspect_)
        std::swap(narrowestAspect_, widestAspect_);
    updateDesignResolution();
}

// For a design width of 640, a 1000 x 1000 window and a widest aspect of 0.75, the aspect 1 is cut
// to 0.75 and the visible area is 640 x 853.33. The shown size is overwritten too, so a scene that
// keeps an older size needs setShownSize again afterwards.
void GLView::updateDesignResolution() {
    if (frameSize_.width <= 0.f || frameSize_.height <= 0.f) return;
    // Fixed width: the design width spans the shown area, the height is what its shape gives.
    float aspect = frameSize_.width / frameSize_.height;
    if (narrowestAspect_ > 0.f) aspect = std::max(aspect, narrowestAspect_);
    if (widestAspect_ > 0.f) aspect = std::min(aspect, widestAspect_);
    visibleSize_ = Size(designSize_.width, designSize_.width / aspect);
    shownSize_ = visibleSize_;
    updateViewport();
}

void GLView::setShownSize(const Size& size) {
    if (size.width <= 0.f || size.height <= 0.f || size == shownSize_) return;
    shownSize_ = size;
    updateViewport();
}

void GLView::updateViewport() {
    if (frameSize_.width <= 0.f || frameSize_.height <= 0.f || shownSize_.width <= 0.f || shownSize_.height <= 0.f)
        return;
    // The smaller ratio lets the whole area fit, and the other direction gets the bars. With 640 x
    // 853.33 shown in 1000 x 1000, the ratios are 1.5625 and 1.1719; the second wins, the viewport
    // is 750 x 1000 and viewportX_ is 125.
    scale_ = std::min(frameSize_.width / shownSize_.width, frameSize_.height / shownSize_.height);
    viewportWidth_ = shownSize_.width * scale_;
    viewportHeight_ = shownSize_.height * scale_;
    viewportX_ = (frameSize_.width - viewportWidth_) / 2.f;
    viewportY_ = (frameSize_.height - viewportHeight_) / 2.f;
}

void GLView::setFrameSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    if (window_) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        if (w != width || h != height) {
            SDL_SetWindowSize(window_, width, height);
            if (headless_) resizeOffscreenSurface(width, height);
        }
        // A back buffer that is never swapped is never told of the window's new size either:
        // Mesa's software GLX sizes its buffers anew only after a swap, and the old size copied
        // into the new window shows shifted and cut, stale where nothing changed. One swap, of
        // the whole last frame, shows what was shown; the next frame is drawn whole, at the new
        // size.
        if (backBuffer_ == BackBuffer::CopiedInPart &&
            !(frameSize_ == Size(static_cast<float>(width), static_cast<float>(height)))) {
            SDL_GL_SwapWindow(window_);
            ++surfaceGeneration_;
        }
    }
    frameSize_ = Size(static_cast<float>(width), static_cast<float>(height));
    updateDesignResolution();
}

void GLView::resizeOffscreenSurface(int width, int height) {
    // The offscreen driver keeps a window's drawing surface at the size it was made with. A new
    // window of the new size takes over the same GL context, so textures and programs live on.
    // The software rasteriser holds a surface's buffers until the frames drawn into it are done,
    // even after the surface is destroyed: without waiting for them, a window resized every
    // frame keeps every old surface alive (gigabytes within seconds at large sizes).
    glFinish();
    SDL_Window* fresh = SDL_CreateWindow(SDL_GetWindowTitle(window_), 0, 0, width, height,
                                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!fresh) return;
    if (SDL_GL_MakeCurrent(fresh, static_cast<SDL_GLContext>(context_)) != 0) {
        log("Offscreen surface could not be resized: %s", SDL_GetError());
        SDL_DestroyWindow(fresh);
        SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
        return;
    }
    SDL_DestroyWindow(window_);
    window_ = fresh;
    ++surfaceGeneration_;
    SDL_GL_SetSwapInterval(0);
}

void GLView::chooseBackBuffer() {
    backBuffer_ = BackBuffer::Undefined;
    const char* how = "drawn whole every frame (the window's back buffer is not kept between frames)";
    if (headless_) {
        backBuffer_ = BackBuffer::Single;
        how = "only what changed is drawn (an offscreen surface keeps its pixels)";
    }
#ifndef __EMSCRIPTEN__
    // SDL's X11 windows take GLX where it offers GL ES. Mesa's GLX copies any part of the back
    // buffer to the window without a swap (GLX_MESA_copy_sub_buffer): the back buffer then is
    // never swapped, so it keeps its pixels, and only what changed goes to the window.
    using GetCurrentDisplay = void* (*)();
    using GetCurrentDrawable = unsigned long (*)();
    using QueryExtensionsString = const char* (*)(void*, int);
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!headless_ && driver && std::strcmp(driver, "x11") == 0) {
        auto currentDisplay = reinterpret_cast<GetCurrentDisplay>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
        auto currentDrawable = reinterpret_cast<GetCurrentDrawable>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
        auto extensionsOf = reinterpret_cast<QueryExtensionsString>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
        void* display = currentDisplay ? currentDisplay() : nullptr;
        const unsigned long drawable = display && currentDrawable ? currentDrawable() : 0;
        const char* extensions = display && extensionsOf ? extensionsOf(display, 0) : nullptr;
        void* copy = SDL_GL_GetProcAddress("glXCopySubBufferMESA");
        if (drawable && copy && extensions && std::strstr(extensions, "GLX_MESA_copy_sub_buffer")) {
            glxDisplay_ = display;
            glxDrawable_ = drawable;
            copySubBuffer_ = copy;
            backBuffer_ = BackBuffer::CopiedInPart;
            // A copy waits for no display: the frame pacer's timer spaces the frames.
            vsync_ = false;
            how = "only what changed is drawn and copied to the window (GLX_MESA_copy_sub_buffer)";
        }
    }
#else
    EmscriptenWebGLContextAttributes attributes;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE webgl = emscripten_webgl_get_current_context();
    if (webgl > 0 && emscripten_webgl_get_context_attributes(webgl, &attributes) == EMSCRIPTEN_RESULT_SUCCESS &&
        attributes.preserveDrawingBuffer) {
        backBuffer_ = BackBuffer::Preserved;
        how = "only what changed is drawn (the page keeps the canvas's drawing buffer)";
    }
#endif
    if (backBuffer_ == BackBuffer::CopiedInPart || backBuffer_ == BackBuffer::Preserved) {
        log("Frames: %s", how);
        return;
    }
#if TERN_HAVE_EGL
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (!headless_ && display != EGL_NO_DISPLAY && surface != EGL_NO_SURFACE) {
        EGLint behaviour = 0;
        const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
        if (eglSurfaceAttrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) == EGL_TRUE &&
            eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) == EGL_TRUE &&
            behaviour == EGL_BUFFER_PRESERVED) {
            backBuffer_ = BackBuffer::Preserved;
            how = "only what changed is drawn (EGL keeps the back buffer across swaps)";
        } else if (extensions && std::strstr(extensions, "EGL_EXT_buffer_age")) {
            backBuffer_ = BackBuffer::Aged;
            how = "only what changed is drawn (EGL tells the back buffer's age)";
        }
        eglGetError();
    }
#endif
    log("Frames: %s", how);
}

int GLView::getBackBufferAge() const {
    switch (backBuffer_) {
        case BackBuffer::Single:
        case BackBuffer::Preserved:
        case BackBuffer::CopiedInPart:
            return 1;
        case BackBuffer::Aged: {
#if TERN_HAVE_EGL
            EGLint age = 0;
            EGLDisplay display = eglGetCurrentDisplay();
            if (eglQuerySurface(display, eglGetCurrentSurface(EGL_DRAW), EGL_BUFFER_AGE_EXT, &age) != EGL_TRUE)
                return 0;
            return std::max(0, static_cast<int>(age));
#else
            return 0;
#endif
        }
        case BackBuffer::Undefined:
            break;
    }
    return 0;
}

// SDL also reports 0 for a rate it does not know, so callers cannot tell that from a failed query.
int GLView::getRefreshRate() const {
    SDL_DisplayMode mode;
    if (!window_ || SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
    return mode.refresh_rate;
}

void GLView::setMinimumFrameSize(int width, int height) {
    if (window_ && width > 0 && height > 0) SDL_SetWindowMinimumSize(window_, width, height);
}

// Takes off the bar, divides by the scale and flips y. In the 1000 x 1000 window above, the point
// (125, 1000) becomes (0, 0). Nothing is clamped: a point on a bar gives coordinates outside the
// shown area.
Vec2 GLView::convertToDesign(float windowX, float windowY) const {
    if (scale_ <= 0.f) return Vec2();
    return Vec2((windowX - viewportX_) / scale_, shownSize_.height - (windowY - viewportY_) / scale_);
}

Vec2 GLView::convertToWindow(const Vec2& design) const {
    return Vec2(viewportX_ + design.x * scale_, viewportY_ + (shownSize_.height - design.y) * scale_);
}

// Without a window the frame size stands in for the drawable size. Either pointer may be null.
void GLView::getDrawableSize(int* width, int* height) const {
    int w = static_cast<int>(frameSize_.width), h = static_cast<int>(frameSize_.height);
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

// Both spaces have y pointing up, so there is no flip, but the offset must be the bar below the
// area. With 2000 pixels across 1000 points, rx is 2 and a left bar of 125 points puts design x 0
// at pixel 250.
Vec2 GLView::designToDrawable(const Vec2& design) const {
    int w = 0, h = 0;
    getDrawableSize(&w, &h);
    const float rx = static_cast<float>(w) / frameSize_.width, ry = static_cast<float>(h) / frameSize_.height;
    const float bottom = frameSize_.height - viewportY_ - viewportHeight_;
    return Vec2((viewportX_ + design.x * scale_) * rx, (bottom + design.y * scale_) * ry);
}

// Rounds the two corners and subtracts, instead of rounding the size, so the far edge lands on its
// own nearest pixel. Edges at 10.4 and 20.6 give 10 and 21, a width of 11, where rounding the
// length 10.2 would give 10.
void GLView::getDrawableViewport(int* x, int* y, int* width, int* height) const {
    const Vec2 a = designToDrawable(Vec2(0, 0)), b = designToDrawable(Vec2(shownSize_.width, shownSize_.height));
    const int x0 = static_cast<int>(std::lround(a.x)), y0 = static_cast<int>(std::lround(a.y));
    if (x) *x = x0;
    if (y) *y = y0;
    if (width) *width = std::max(1, static_cast<int>(std::lround(b.x)) - x0);
    if (height) *height = std::max(1, static_cast<int>(std::lround(b.y)) - y0);
}

bool GLView::setIcon(const std::string& path) {
    if (!window_) return false;
    Image* image = Image::create();
    if (path.empty() || !image->initWithImageFile(path)) {
        log("Window icon \"%s\" could not be read", path.c_str());
        return false;
    }
    // The surface borrows this memory instead of copying it, so the vector must outlive the
    // surface. SDL keeps its own copy of the icon, which is why the surface can be freed at once.
    std::vector<unsigned char> pixels = image->getData();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), image->getWidth(), image->getHeight(), 32,
                                                              image->getWidth() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
    return true;
}

void GLView::setFullscreen(bool fullscreen) {
    if (!window_ || fullscreen == isFullscreen()) return;
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log("Fullscreen could not be %s: %s", fullscreen ? "entered" : "left", SDL_GetError());
}

bool GLView::isMaximized() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0; }

bool GLView::isFullscreen() const {
    // SDL's desktop flag contains the plain fullscreen bit, so either kind of fullscreen counts.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void GLView::swapBuffers(const std::vector<DamageTracker::Box>* changed) {
    if (!window_) return;
    if (keepLastFrame_) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        lastFrame_ = readBackBuffer(w, h);
        lastFrameWidth_ = w;
        lastFrameHeight_ = h;
    }
    if (backBuffer_ == BackBuffer::CopiedInPart) {
        using CopySubBuffer = void (*)(void*, unsigned long, int, int, int, int);
        auto copy = reinterpret_cast<CopySubBuffer>(copySubBuffer_);
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        if (!changed) {
            copy(glxDisplay_, glxDrawable_, 0, 0, w, h);
        } else {
            for (const DamageTracker::Box& box : *changed)
                copy(glxDisplay_, glxDrawable_, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
        }
        return;
    }
    SDL_GL_SwapWindow(window_);
    // An offscreen surface has no front buffer: the swap is a no-op there and the driver keeps
    // queuing every frame's draws. Ending the frame by hand keeps memory flat.
    if (headless_) glFlush();
}

// Uses the kept copy if there is one, otherwise reads the back buffer, which needs the context to
// be current. Until the first swap after setKeepLastFrame(true) there may be no copy yet. With
// neither copy nor window, the result is empty and the size 0 x 0.
std::vector<uint8_t> GLView::readPixels(int* width, int* height) const {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    if (keepLastFrame_ && !lastFrame_.empty()) {
        w = lastFrameWidth_;
        h = lastFrameHeight_;
        pixels = lastFrame_;
    } else if (window_) {
        SDL_GL_GetDrawableSize(window_, &w, &h);
        pixels = readBackBuffer(w, h);
    }
    if (width) *width = w;
    if (height) *height = h;
    return pixels;
}

}  // namespace tern
