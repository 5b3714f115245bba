// The window and its GL ES 2.0 context (SDL2), and the mapping from window pixels to design units.
#pragma once
#include <string>
#include <vector>

#include "core/Ref.h"
#include "core/Types.h"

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
    ~GLView() override;

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designSize_; }
    /// Visible area in design units: the design width by the height the window's aspect gives.
    Size getVisibleSize() const { return visibleSize_; }
    Vec2 getVisibleOrigin() const { return Vec2(); }
    /// Window size in pixels.
    Size getFrameSize() const { return frameSize_; }
    /// Changes the window's pixel size and recomputes the visible area.
    void setFrameSize(int pixelWidth, int pixelHeight);
    float getScaleX() const { return scale_; }
    float getScaleY() const { return scale_; }

    /// Window pixels (origin top left, y down) to design units (origin bottom left, y up).
    Vec2 convertToDesign(float pixelX, float pixelY) const;

    /// A fullscreen window on the desktop's own mode, or back to a normal window.
    void setFullscreen(bool fullscreen);
    bool isFullscreen() const;

    void swapBuffers();
    bool isHeadless() const { return headless_; }
    SDL_Window* getWindow() const { return window_; }

    /// The last drawn frame, RGBA rows from the top, frame-size pixels.
    std::vector<uint8_t> readPixels(int* width, int* height) const;
    /// Copies every frame just before it is shown, for windows whose back buffer is lost on
    /// swap (a screenshot of a desktop window); readPixels then returns the copy.
    void setKeepLastFrame(bool keep) { keepLastFrame_ = keep; }

    bool initWithRect(const std::string& title, int pixelWidth, int pixelHeight);

private:
    void updateDesignResolution();
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    Size designSize_{640, 1136};
    Size visibleSize_{640, 1136};
    Size frameSize_{640, 1136};
    ResolutionPolicy policy_ = ResolutionPolicy::FIXED_WIDTH;
    float scale_ = 1.f;
    bool headless_ = false;
    bool keepLastFrame_ = false;
    std::vector<uint8_t> lastFrame_;
    int lastFrameWidth_ = 0, lastFrameHeight_ = 0;
};

}  // namespace tern
