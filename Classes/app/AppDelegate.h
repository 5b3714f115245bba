// The game's application object: the start-up sequence (screen geometry, frame rate, texture
// format, the sound and progress singletons, the first scene) and the background pause.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tern.h"

class AppDelegate : public tern::Application {
public:
    using SceneFactory = std::function<tern::Scene*()>;

    /// firstScene makes the scene that start-up runs; main and tests choose it.
    explicit AppDelegate(SceneFactory firstScene);
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    /// Losing the focus pauses a running level (its overlay waits for the player).
    void applicationDidLoseFocus() override;
    /// Keeps the size the player gave the window (not a fullscreen or maximised one).
    void applicationDidResizeWindow(int width, int height) override;

    /// Keys that work on every screen: M mutes and unmutes, F11 (and Alt+Enter) toggles
    /// fullscreen; both choices are saved.
    void onGlobalKey(tern::KeyCode code);
    /// Fullscreen on or off, saved for the next run.
    static void toggleFullscreen();
    /// The window title, the design size and the saved window mode, for Application::run.
    static tern::RunOptions runOptions();

    static constexpr const char* kTitle = "Quillane";
    static constexpr float kDesignWidth = 640.f;
    static constexpr float kDesignHeight = 1136.f;
    /// The shapes the screens are laid out for: from 9:21 (tall phones) to 2:3 (640 x 960).
    /// A window of another shape shows the nearest of them, centred, with bars around it.
    static constexpr float kNarrowestAspect = 9.f / 21.f;
    static constexpr float kWidestAspect = 2.f / 3.f;
    /// The smallest window: small enough for any desktop, large enough to read the labels.
    static constexpr int kMinWindowWidth = 320;
    static constexpr int kMinWindowHeight = 480;
    static constexpr const char* kWindowIcon = "icons/quillane-64.png";
    /// Settings key of the window mode kept between runs.
    static constexpr const char* kFullscreenKey = "fullscreen";
    /// Settings keys of the window's size (in window points) kept between runs.
    static constexpr const char* kWindowWidthKey = "windowwidth";
    static constexpr const char* kWindowHeightKey = "windowheight";
    /// The desktop id (a build setting): the window's class and app id, the desktop entry's name.
    static const char* appId();

    /// The average colour of an image file (black when it cannot be read).
    static tern::Color3B averageColorOf(const std::string& file);
    /// False until what start-up leaves for after the first frame (the other pictures queued,
    /// the other sound effects, the play fonts) has been done, a step a frame from the second frame on.
    bool isStartedUp() const;
    /// text cut into pieces of at most glyphs characters (UTF-8 sequences kept whole).
    static std::vector<std::string> glyphChunks(const std::string& text, size_t glyphs);
    static constexpr size_t kGlyphsAStep = 5;
    static constexpr size_t kPicturesAStep = 6;

private:
    /// Tells the running game scene, if any, that the player went away.
    static void pauseRunningScene();
    void startAfterFirstFrame();
    static constexpr const char* kStartUpKey = "start-up";
    SceneFactory makeFirstScene;
    tern::EventListenerKeyboard* globalKeys = nullptr;
};
