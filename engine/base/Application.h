// The application: the launch, background and focus call-backs, the real-time loop around the
// director's frames, and the one place where input reaches the engine (dispatchInput).
#pragma once
#include <functional>
#include <string>

#include "input/InputEvent.h"

namespace tern {

class GamepadInput;
class InputSource;

struct RunOptions {
    std::string title;      // the window's title
    float designWidth = 0;  // the game's design size; the first window takes its aspect
    float designHeight = 0;
    // The visible area's shape (width / height) stays within [narrowestAspect, widestAspect]
    // whatever the window's shape; the rest of the window shows bars. 0 leaves a side open.
    float narrowestAspect = 0;
    float widestAspect = 0;
    int minWindowWidth = 0;  // the smallest window the player can make; 0: no limit
    int minWindowHeight = 0;
    std::string iconPath;     // a PNG for the window's icon (found through FileUtils); "" for none
    bool headless = false;    // offscreen video, dummy audio
    bool fullscreen = false;  // a fullscreen desktop window instead of a normal one
    int windowWidth = 0;      // 0: fit the screen with the design aspect
    int windowHeight = 0;
    // The size above is one kept from an earlier run: brought within this display first.
    bool fitWindowToDisplay = false;
    // The window's class on X11 and its app id on Wayland, which desktops match against the
    // desktop entry's name (or its StartupWMClass); "" leaves SDL's default, the program's name.
    std::string appId;
    long maxFrames = -1;         // quit after this many frames; -1 runs until the window closes
    std::string screenshotPath;  // write the last frame here as PNG when the loop ends
};

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();
    /// The class (X11) and app id (Wayland) of the windows to come; run() sets it from its
    /// options, a program that starts the video before run() calls it first.
    static void nameWindows(const std::string& appId);

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    /// The player gave the window a new size (in window points); nothing by default.
    virtual void applicationDidResizeWindow(int width, int height) {
        (void)width;
        (void)height;
    }
    /// Another window took the keyboard, or gave it back; nothing by default.
    virtual void applicationDidLoseFocus() {}
    virtual void applicationDidGainFocus() {}

    /// Opens the window, calls applicationDidFinishLaunching, then runs frames at the director's
    /// interval until quit. Returns the process exit code. A run that is not headless but gets
    /// only an invisible video driver (SDL's offscreen or dummy, not asked for by name in
    /// SDL_VIDEODRIVER) stops before its first frame: nobody could see or close its window.
    int run(const RunOptions& options);
    /// Why the last run() could not start, for the terminal; "" when it ran.
    const std::string& startFailure() const { return startFailure_; }

    /// Turns one SDL event (window, mouse, finger, wheel, key, gamepad) into the engine's input
    /// and hands it to dispatchInput; the loop and tests use it.
    void handleEvent(const void* sdlEvent);

    /// Delivers one input to the engine: touches and keys to the listeners, a new window size
    /// to the view and the scenes, background, foreground and focus to the call-backs above.
    /// Every input passes here, whatever its source.
    void dispatchInput(const InputEvent& event);

    /// Called with every input just before it is delivered (a recorder listens here); empty
    /// for none.
    void setInputObserver(std::function<void(const InputEvent&)> observer) { inputObserver_ = std::move(observer); }

    /// Feeds the game in place of the devices (a replay, a built-in player): asked for the
    /// inputs of every frame before it runs, and the run ends on its end frame. While one is
    /// set, the devices' input is ignored; closing the window still quits. Not owned; null
    /// for none.
    void setInputSource(InputSource* source) { inputSource_ = source; }
    InputSource* getInputSource() const { return inputSource_; }
    /// Called after every frame of run() with that frame's number; empty for none.
    void setFrameObserver(std::function<void(long frame)> observer) { frameObserver_ = std::move(observer); }
    /// The frame run() is about to run or is running (the first is 0); after run(), the
    /// number of frames it ran.
    long getFrameNumber() const { return frameNumber_; }

    /// Background (minimised or hidden) and foreground transitions, as the window reports them.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return inBackground_; }
    bool hasFocus() const { return focused_; }

private:
    int failToStart(const std::string& why);
    /// Whether a quit came while a frame's input is still being delivered.
    bool quitArrived();
    std::string startFailure_;
    void deliver(const InputEvent& event);
    bool inBackground_ = false;
    bool focused_ = true;
    std::function<void(const InputEvent&)> inputObserver_;
    GamepadInput* gamepads_ = nullptr;
    std::function<void(long)> frameObserver_;
    InputSource* inputSource_ = nullptr;
    long frameNumber_ = 0;
};

}  // namespace tern
