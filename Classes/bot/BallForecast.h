// Where the balls will be over the next frames: a copy of the balls and of the fences they
// bounce off (frame walls, border lines), stepped in a physics world of its own exactly as the
// playfield steps its own. The playfield is only read.
#pragma once
#include <memory>
#include <vector>

#include "tern.h"

class PlayfieldView;

class BallForecast {
public:
    struct World;
    BallForecast();
    ~BallForecast();
    BallForecast(const BallForecast&) = delete;
    BallForecast& operator=(const BallForecast&) = delete;

    struct Ball {
        bool holdsField = false;       // keeps the piece it is in from being cut away
        std::vector<tern::Vec2> path;  // path[k]: position after k frames (path[0] is now)
    };

    /// Forecasts `frames` frames ahead of the level's current state.
    void run(const PlayfieldView& view, int frames);
    int frames() const { return framesAhead; }
    const std::vector<Ball>& balls() const { return ballsAhead; }
    /// Position of ball i after k frames; k past the forecast gives its last position.
    tern::Vec2 at(size_t i, int k) const;

private:
    std::vector<Ball> ballsAhead;
    int framesAhead = 0;
    std::unique_ptr<World> ownWorld;
};
