// The director runs the frame loop and owns the scene stack, the scheduler, the renderer and
// the input dispatcher. It is the context the scene graph runs in (scene/SceneContext.h).
#pragma once
#include <vector>

#include "core/Types.h"
#include "scene/SceneContext.h"

namespace tern {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

class Director : public SceneContext {
public:
    static Director* getInstance();

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_; }
    Size getVisibleSize() const override;
    Vec2 getVisibleOrigin() const;
    Size getWinSize() const;
    Vec2 designToDrawable(const Vec2& designPoint) const override;

    void setContentScaleFactor(float factor);
    float getContentScaleFactor() const override { return contentScaleFactor_; }
    /// The fixed frame interval; every frame advances time by exactly this much.
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }

    /// Scene stack. The new scene takes effect at the start of the next frame.
    void runWithScene(Scene* scene);
    /// Draws the scene about to run once where nobody sees it (one pixel, then cleared), so that
    /// the GL driver builds the shader variants of its first frame now, at start-up, instead of
    /// in that frame.
    void warmUpFirstFrame();
    void pushScene(Scene* scene);
    void replaceScene(Scene* scene) override;
    void popScene();
    /// Empties the stack (cleaning every scene up); used when the program ends and between tests.
    void popToRootAndClear();
    Scene* getRunningScene() const override { return runningScene_; }
    size_t getSceneStackSize() const { return sceneStack_.size(); }
    Scene* getSceneAt(size_t index) const { return index < sceneStack_.size() ? sceneStack_[index] : nullptr; }
    bool isSendCleanupToScene() const override { return sendCleanupToScene_; }

    /// Tells every scene on the stack (and one on its way in) that the visible size changed;
    /// each lays itself out again or keeps its shape (Scene::onVisibleSizeChanged).
    void visibleSizeChanged();

    /// Stops and restarts the loop (no updates, no drawing), e.g. while in the background.
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return !invalid_; }

    /// One frame: scene change, scheduler (fixed dt), drawing, end-of-frame release.
    void mainLoop();
    /// Asks the application loop to end after this frame.
    void end() { purgeRequested_ = true; }
    bool isEndRequested() const { return purgeRequested_; }
    void resetEndRequest() { purgeRequested_ = false; }
    unsigned long getTotalFrames() const { return totalFrames_; }

    /// Where the last frame's time went, in seconds: logic is the scene change and the scheduler
    /// (updates, actions, physics); draw is the scene traversal, the renderer and the swap.
    struct FrameTimes {
        double logic = 0.0;
        double draw = 0.0;
    };
    const FrameTimes& getLastFrameTimes() const { return lastFrameTimes_; }
    /// Whether the last frame drew and swapped anything: a frame in which nothing on screen
    /// changed draws nothing and leaves the shown picture up.
    bool wasLastFrameShown() const { return lastFrameShown_; }
    /// Of the last frame's framebuffer, the share that was drawn (0 to 1; 0 for a still frame).
    double getLastRedrawnShare() const { return lastRedrawnShare_; }

    Scheduler* getScheduler() const override { return scheduler_; }
    ActionManager* getActionManager() const override { return actionManager_; }
    EventDispatcher* getEventDispatcher() const override { return eventDispatcher_; }
    Renderer* getRenderer() const { return renderer_; }
    TextureCache* getTextureCache() const override { return textureCache_; }
    const Mat4& getProjectionMatrix() const { return projection_; }

private:
    Director();
    void setNextScene();
    void drawScene();
    void updateProjection();

    GLView* view_ = nullptr;
    Scheduler* scheduler_ = nullptr;
    ActionManager* actionManager_ = nullptr;
    EventDispatcher* eventDispatcher_ = nullptr;
    Renderer* renderer_ = nullptr;
    TextureCache* textureCache_ = nullptr;
    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;
    std::vector<Scene*> sceneStack_;
    Mat4 projection_;
    float contentScaleFactor_ = 1.f;
    double animationInterval_ = 1.0 / 60.0;
    unsigned long totalFrames_ = 0;
    FrameTimes lastFrameTimes_;
    // What the last drawn frame was drawn with: a change of any of them redraws everything.
    Mat4 drawnProjection_;
    int drawnViewport_[4] = {0, 0, 0, 0};
    Color3B drawnBars_;
    unsigned drawnSurface_ = 0;
    const GLView* drawnView_ = nullptr;
    bool lastFrameShown_ = false;
    double lastRedrawnShare_ = 0.0;
    bool invalid_ = false;
    bool sendCleanupToScene_ = false;
    bool purgeRequested_ = false;
};

}  // namespace tern
