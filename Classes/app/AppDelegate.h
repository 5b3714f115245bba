// The game's application object: the start-up sequence (screen geometry, frame rate, texture
// format, the sound and progress singletons, the first scene) and the background pause.
#pragma once
#include <functional>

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

    /// The window title, the design size and the saved window mode, for Application::run.
    static tern::RunOptions runOptions();

    static constexpr const char* TITLE = "Quillane";
    static constexpr float DESIGN_WIDTH = 640.f;
    static constexpr float DESIGN_HEIGHT = 1136.f;
    /// Settings key of the window mode kept between runs.
    static constexpr const char* FULLSCREEN_KEY = "fullscreen";

private:
    SceneFactory firstScene_;
};
