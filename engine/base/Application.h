// The application: the launch and background call-backs, and the real-time loop around the
// director's frames.
#pragma once
#include <string>

namespace tern {

struct RunOptions {
    std::string title;      // the window's title
    float designWidth = 0;  // the game's design size; the first window takes its aspect
    float designHeight = 0;
    bool headless = false;    // offscreen video, dummy audio
    bool fullscreen = false;  // a fullscreen desktop window instead of a normal one
    int windowWidth = 0;      // 0: fit the screen with the design aspect
    int windowHeight = 0;
    long maxFrames = -1;         // quit after this many frames; -1 runs until the window closes
    std::string screenshotPath;  // write the last frame here as PNG when the loop ends
};

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    /// Opens the window, calls applicationDidFinishLaunching, then runs frames at the director's
    /// interval until quit. Returns the process exit code.
    int run(const RunOptions& options);

    /// Feeds one SDL event (window, mouse, finger, key) to the engine; the loop and tests use it.
    void handleEvent(const void* sdlEvent);

    /// Background (minimised or hidden) and foreground transitions, as the window reports them.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return inBackground_; }

private:
    bool inBackground_ = false;
};

}  // namespace tern
