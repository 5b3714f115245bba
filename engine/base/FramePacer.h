// How the main loop waits between frames. Where the driver honours a swap interval of one and
// the display runs at the game's frame rate, the swap itself waits for the display; otherwise
// (no vertical sync, a display of another rate, or a driver that accepts the interval and does
// not wait) a timer spaces the frames. Either way every frame is one fixed game step.
#pragma once

namespace tern {

class FramePacer {
public:
    /// interval: seconds a frame stands for; vsync: a swap interval of one was accepted;
    /// refreshHz: the display's rate, 0 when unknown (then vertical sync is trusted until the
    /// frames show otherwise).
    void configure(double interval, bool vsync, int refreshHz);
    /// Called after every frame with a monotonic time in seconds; returns how long to wait
    /// before the next frame. shown: the frame was swapped in. A frame that changed nothing on
    /// screen is not, and no swap waited for the display: the timer spaces it.
    double afterFrame(double now, bool shown = true);
    /// Whether the display's vertical sync spaces the frames at present.
    bool pacesByDisplay() const { return byDisplay_; }

    /// Frames averaged before deciding that a driver does not wait for the display.
    static constexpr int kCheckFrames = 30;

private:
    double waitFrom(double now);

    double interval_ = 1.0 / 60.0;
    bool byDisplay_ = false;
    bool started_ = false;
    double nextFrame_ = 0.0;
    double windowStart_ = 0.0;
    int windowFrames_ = 0;
};

}  // namespace tern
