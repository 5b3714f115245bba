// Drives the real engine headless: frames with a fixed dt, injected touches and keys (through the
// application's input path when an application exists), and the framebuffer read back.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/Types.h"
#include "input/InputEvent.h"
#include "input/KeyCode.h"

namespace tern {

class Scene;

class TestDriver {
public:
    /// Offscreen video, dummy audio, a window of the given pixels, design 640 wide fixed-width,
    /// 60 Hz. Safe to call again (reuses the window, resizing it).
    /// A window of the given size (0: the design's own), the design set by setDesign, fixed
    /// width, 60 Hz.
    static bool setUpHeadless(int pixelWidth = 0, int pixelHeight = 0);
    /// The window title and design size the game under test uses (before setUpHeadless).
    static void setDesign(const std::string& title, float width, float height);
    /// Empties the scene stack, runs one frame to release, resets dispatcher and caches that tests touch.
    static void reset();

    /// Runs n whole frames of the director's fixed interval.
    static void runFrames(int n);
    /// Called after every frame runFrames runs (null: none), e.g. to read each frame back.
    static void setFrameObserver(std::function<void()> observer);
    /// Runs frames until the given seconds of game time have passed (rounded up to whole frames).
    static void runSeconds(float seconds);

    static void touchBegan(const Vec2& designPoint, int id = 0);
    static void touchMoved(const Vec2& designPoint, int id = 0);
    static void touchEnded(const Vec2& designPoint, int id = 0);
    static void touchCancelled(const Vec2& designPoint, int id = 0);
    /// Any input as the game receives it (touches, keys, scroll), through the same path as above:
    /// for input sources such as the built-in player that hand over whole events.
    static void deliver(const InputEvent& event);
    /// Down, frame, up, frame.
    static void tap(const Vec2& designPoint);
    /// Down at from, moves in steps over the given frames, up at to.
    static void drag(const Vec2& from, const Vec2& to, int frames = 6);
    static void keyPressed(KeyCode code);
    static void keyReleased(KeyCode code);
    /// Press, frame, release, frame.
    static void keyTyped(KeyCode code);
    /// Mouse-wheel steps (positive away from the player).
    static void scroll(float steps);

    /// RGBA of the last frame at a design point (reads the framebuffer).
    static Color4B pixelAt(const Vec2& designPoint);
    static std::vector<uint8_t> readFramebuffer(int* width, int* height);
    static bool saveScreenshot(const std::string& path);
};

}  // namespace tern
