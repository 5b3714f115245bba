#include "base/FramePacer.h"

#include <cmath>

#include "core/Log.h"

namespace tern {

void FramePacer::configure(double interval, bool vsync, int refreshHz) {
    interval_ = interval > 0.0 ? interval : 1.0 / 60.0;
    const double gameHz = 1.0 / interval_;
    // A display of another rate (120 Hz, 75 Hz) would run the fixed step too fast or unevenly.
    byDisplay_ = vsync && (refreshHz <= 0 || std::fabs(refreshHz - gameHz) <= 2.0);
    started_ = false;
    windowFrames_ = 0;
}

double FramePacer::afterFrame(double now, bool shown) {
    if (!started_) {
        started_ = true;
        nextFrame_ = now;
        windowStart_ = now;
        windowFrames_ = 0;
        return byDisplay_ ? 0.0 : waitFrom(now);
    }
    if (byDisplay_ && !shown) {
        // Timed from the last frame the display paced; the check of the display's pace starts
        // over, since frames that did not wait for it would pass for a driver that ignores it.
        windowStart_ = now;
        windowFrames_ = 0;
        return waitFrom(now);
    }
    if (byDisplay_) {
        nextFrame_ = now;
        if (++windowFrames_ == kCheckFrames) {
            // Frames well faster than the display: the swap does not wait, so the timer must.
            const double period = (now - windowStart_) / kCheckFrames;
            if (period < 0.8 * interval_) {
                log("vertical sync is not honoured (%.1f ms a frame): frames are timed instead", period * 1000.0);
                byDisplay_ = false;
                nextFrame_ = now;
                return waitFrom(now);
            }
            windowStart_ = now;
            windowFrames_ = 0;
        }
        return 0.0;
    }
    return waitFrom(now);
}

double FramePacer::waitFrom(double now) {
    nextFrame_ += interval_;
    if (now < nextFrame_) return nextFrame_ - now;
    // Far behind (a debugger stop, a slow machine): drop the backlog, no catch-up burst.
    if (now - nextFrame_ > interval_ * 5) nextFrame_ = now;
    return 0.0;
}

}  // namespace tern
