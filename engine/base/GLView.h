// The window and its GL ES 2.0 context (SDL2), and the mapping from window pixels to design units.
#pragma once
#include <string>
#include <vector>

#include "core/Ref.h"
#include "core/Types.h"
#include "renderer/DamageTracker.h"

struct SDL_Window;

namespace tern {

enum class ResolutionPolicy {
    /// The design width spans the window's width; the visible height follows the aspect ratio.
    FIXED_WIDTH,
};

class GLView : public Ref {
public:
    /// A resizable window of the given pixel size (offscreen when SDL_VIDEODRIVER is "offscreen").
    static GLView* createWithRect(const std::string& title, int pixelWidth, int pixelHeight);
    /// A window that fits the desktop with the given aspect ratio (width / height).
    static GLView* createFittingScreen(const std::string& title, float aspect);
    /// Brings a window size (a kept one, perhaps from a larger display) within the main
    /// display's usable area and to at least the given minimum. Video must be up.
    static void fitToDisplay(int* width, int* height, int minWidth, int minHeight);

    /// A rectangle of the desktop in pixels: a window's inside (as SDL places and sizes it), or
    /// a display's usable area.
    struct ScreenRect {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const ScreenRect& o) const {
            return x == o.x && y == o.y && width == o.width && height == o.height;
        }
    };
    /// What the window manager's frame adds on each side of a window.
    struct FrameExtents {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    /// Where a window goes so that its frame lies within the area too. On each axis where the
    /// framed window already does, it is left as it is; otherwise it is made no larger than the
    /// area less the frame (nor smaller than the minimum) and centred in the area, frame included.
    static ScreenRect placeWithinArea(ScreenRect window, FrameExtents frame, ScreenRect area, int minWidth,
                                      int minHeight);
    /// Moves and shrinks a desktop window whose frame reaches past its display's usable area (a
    /// kept size as large as the area, which does not count the title bar), as placeWithinArea
    /// says. Does nothing where the frame is not known (no window manager, offscreen).
    void keepFrameWithinDisplay(int minWidth, int minHeight);
    ~GLView() override;

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designSize_; }
    /// Keeps the visible area's shape (width / height) within [narrowest, widest] whatever the
    /// window's shape; the window shows it in its largest centred area, with bars around it.
    /// 0 for either leaves that side open.
    void setVisibleAspectRange(float narrowest, float widest);
    /// Visible area in design units: the design width by the height the window's aspect gives
    /// (kept within the aspect range). New screens are laid out in it.
    Size getVisibleSize() const { return visibleSize_; }
    Vec2 getVisibleOrigin() const { return Vec2(); }
    /// The design area the window shows now: the running scene's own size, which may still be
    /// an older visible size. It fills the largest centred part of the window of its shape.
    void setShownSize(const Size& size);
    Size getShownSize() const { return shownSize_; }
    /// Window size in points (input coordinates).
    Size getFrameSize() const { return frameSize_; }
    /// Changes the window's size and recomputes the visible area.
    void setFrameSize(int width, int height);
    /// The smallest window the player can make.
    void setMinimumFrameSize(int width, int height);
    /// Window points per design unit.
    float getScaleX() const { return scale_; }
    float getScaleY() const { return scale_; }
    /// The colour of the bars beside (or above and below) the shown area.
    void setBarColor(const Color3B& color) { barColor_ = color; }
    Color3B getBarColor() const { return barColor_; }

    /// Window points (origin top left, y down) to design units (origin bottom left, y up).
    Vec2 convertToDesign(float windowX, float windowY) const;
    /// The other way: design units to window points.
    Vec2 convertToWindow(const Vec2& design) const;
    /// Design units to drawable pixels (GL's origin bottom left); differs from window points
    /// on a high-density display.
    Vec2 designToDrawable(const Vec2& design) const;
    /// The shown area in drawable pixels, for glViewport.
    void getDrawableViewport(int* x, int* y, int* width, int* height) const;
    /// The drawable's whole size in pixels.
    void getDrawableSize(int* width, int* height) const;

    /// The window's icon from a PNG file; false (and one log line) when it cannot be read.
    bool setIcon(const std::string& path);

    /// A fullscreen window on the desktop's own mode, or back to a normal window.
    void setFullscreen(bool fullscreen);
    /// Maximised by the window manager (its size then is the display's, not the player's).
    bool isMaximized() const;
    bool isFullscreen() const;

    /// Shows the frame drawn. changed: the rectangles that differ from the frame shown before,
    /// where the window can take only those (null: all of it).
    void swapBuffers(const std::vector<DamageTracker::Box>* changed = nullptr);
    /// How the back buffer comes back after a swap, decided once the context exists.
    enum class BackBuffer {
        /// Drawn whole every frame: its pixels are not known to survive a swap.
        Undefined,
        /// One surface with no front buffer (offscreen): its pixels are the last frame's.
        Single,
        /// The swap preserves it (EGL_BUFFER_PRESERVED).
        Preserved,
        /// The driver says each frame how old its pixels are (EGL_EXT_buffer_age).
        Aged,
        /// Never swapped: the changed rectangles are copied to the window (GLX_MESA_copy_sub_buffer).
        CopiedInPart,
    };
    BackBuffer getBackBufferKind() const { return backBuffer_; }
    /// How many shown frames old the back buffer's pixels are now: 1 for the last frame's, 0 when
    /// they are unknown (the frame must then be drawn whole).
    int getBackBufferAge() const;
    /// Changes whenever the drawing surface is made anew (its pixels then are not the last
    /// frame's whatever its kind).
    unsigned getSurfaceGeneration() const { return surfaceGeneration_; }
    bool isHeadless() const { return headless_; }
    /// The driver accepted a swap interval of one (swaps wait for the display).
    bool hasVsync() const { return vsync_; }
    /// The refresh rate of the display the window is on, 0 when unknown.
    int getRefreshRate() const;
    SDL_Window* getWindow() const { return window_; }

    /// The last drawn frame, RGBA rows from the top, frame-size pixels.
    std::vector<uint8_t> readPixels(int* width, int* height) const;
    /// Copies every frame just before it is shown, for windows whose back buffer is lost on
    /// swap (a screenshot of a desktop window); readPixels then returns the copy.
    void setKeepLastFrame(bool keep) { keepLastFrame_ = keep; }

    bool initWithRect(const std::string& title, int pixelWidth, int pixelHeight);

private:
    void updateDesignResolution();
    void updateViewport();
    void resizeOffscreenSurface(int width, int height);
    void chooseBackBuffer();
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    Size designSize_{640, 960};
    Size visibleSize_{640, 960};
    Size shownSize_{640, 960};
    Size frameSize_{640, 960};
    ResolutionPolicy policy_ = ResolutionPolicy::FIXED_WIDTH;
    float narrowestAspect_ = 0.f, widestAspect_ = 0.f;
    // The shown area in window points, from the top left.
    float viewportX_ = 0.f, viewportY_ = 0.f, viewportWidth_ = 640.f, viewportHeight_ = 960.f;
    float scale_ = 1.f;
    Color3B barColor_ = Color3B::BLACK;
    bool headless_ = false;
    bool vsync_ = false;
    bool keepLastFrame_ = false;
    BackBuffer backBuffer_ = BackBuffer::Undefined;
    // For CopiedInPart: the X display, the window's drawable and glXCopySubBufferMESA.
    void* glxDisplay_ = nullptr;
    unsigned long glxDrawable_ = 0;
    void* copySubBuffer_ = nullptr;
    unsigned surfaceGeneration_ = 0;
    std::vector<uint8_t> lastFrame_;
    int lastFrameWidth_ = 0, lastFrameHeight_ = 0;
};

}  // namespace tern
