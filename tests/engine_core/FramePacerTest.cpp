// Frame pacing: the display's vertical sync where it is kept and matches the game's rate, the
// timer otherwise, and never a burst of frames to catch up.
#include <gtest/gtest.h>

#include "base/FramePacer.h"
#include "core/Log.h"

using tern::FramePacer;

namespace {

constexpr double kStep = 1.0 / 60.0;

struct Display {
    const char* name;
    bool vsync;
    int refreshHz;
    bool byDisplay;
};

TEST(FramePacer, VerticalSyncPacesOnlyADisplayOfTheGamesRate) {
    const Display displays[] = {
        {"60 Hz with vsync", true, 60, true},   {"59 Hz with vsync", true, 59, true},
        {"rate unknown, vsync", true, 0, true}, {"120 Hz with vsync", true, 120, false},
        {"75 Hz with vsync", true, 75, false},  {"60 Hz, vsync refused", false, 60, false},
    };
    for (const Display& d : displays) {
        SCOPED_TRACE(d.name);
        FramePacer pacer;
        pacer.configure(kStep, d.vsync, d.refreshHz);
        EXPECT_EQ(pacer.pacesByDisplay(), d.byDisplay);
        // A frame that took 4 ms: the timer waits out the rest of the step, vsync waits in the swap.
        double now = 10.0;
        now += pacer.afterFrame(now) + 0.004;
        const double wait = pacer.afterFrame(now);
        if (d.byDisplay)
            EXPECT_EQ(wait, 0.0);
        else
            EXPECT_NEAR(wait, kStep - 0.004, 1e-9);
    }
}

TEST(FramePacer, TimedFramesKeepTheRateAndDropABacklog) {
    FramePacer pacer;
    pacer.configure(kStep, false, 60);
    double now = 0.0;
    EXPECT_NEAR(pacer.afterFrame(now), kStep, 1e-9);
    // Each frame waits until its own slot, so a slow frame is made up by a shorter wait.
    now = kStep + 0.010;
    EXPECT_NEAR(pacer.afterFrame(now), kStep - 0.010, 1e-9);
    now = 2 * kStep + 0.020;
    EXPECT_EQ(pacer.afterFrame(now), 0.0);  // 3.3 ms late: no wait
    // A long stop: no run of frames without waits afterwards.
    now += 1.0;
    EXPECT_EQ(pacer.afterFrame(now), 0.0);
    now += 0.002;
    EXPECT_NEAR(pacer.afterFrame(now), kStep - 0.002, 1e-9);
}

TEST(FramePacer, ADriverThatDoesNotWaitForTheDisplayFallsBackToTheTimer) {
    tern::LogCapture log;
    FramePacer pacer;
    pacer.configure(kStep, true, 60);
    double now = 0.0;
    for (int i = 0; i <= FramePacer::kCheckFrames; ++i) {
        ASSERT_TRUE(pacer.pacesByDisplay()) << "frame " << i;
        pacer.afterFrame(now);
        now += 0.002;  // swaps return at once
    }
    EXPECT_FALSE(pacer.pacesByDisplay());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_GT(pacer.afterFrame(now), 0.01);

    // A driver that does wait keeps vertical sync however long it runs.
    FramePacer honoured;
    honoured.configure(kStep, true, 60);
    now = 0.0;
    for (int i = 0; i < 10 * FramePacer::kCheckFrames; ++i) {
        EXPECT_EQ(honoured.afterFrame(now), 0.0);
        now += kStep;
    }
    EXPECT_TRUE(honoured.pacesByDisplay());
}

}  // namespace

TEST(FramePacer, FramesNotShownAreTimedEvenWhereTheDisplayPacesTheRest) {
    FramePacer pacer;
    pacer.configure(kStep, true, 60);
    double now = 5.0;
    pacer.afterFrame(now);
    // Shown frames wait in the swap; still frames (no swap) would spin without the timer.
    for (int i = 0; i < 3 * FramePacer::kCheckFrames; ++i) {
        const bool shown = i % 10 == 0;
        now += shown ? kStep : 0.001;
        const double wait = pacer.afterFrame(now, shown);
        if (shown) {
            EXPECT_EQ(wait, 0.0) << "frame " << i;
        } else {
            EXPECT_GT(wait, 0.0) << "frame " << i;
            now += wait;
        }
    }
    // Still frames, fast as they are, never pass for a driver that ignores the display.
    EXPECT_TRUE(pacer.pacesByDisplay());
}
