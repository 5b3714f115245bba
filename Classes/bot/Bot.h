// A player built into the game. It watches the level being played and answers with swipes,
// delivered as touches through the same input path as a person's finger, so that anything it
// plays can be recorded and replayed. Between levels it taps the result overlay's next button.
//
// It plays `levels` levels from the one on screen, then ends the run; a level that has not
// ended after `frameLimit` frames ends the run too (reported as out of time).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "bot/BallForecast.h"
#include "bot/CutPlanner.h"
#include "input/InputSource.h"

class MainGameLayer;

class Bot : public tern::InputSource {
public:
    struct Result {
        int level = 0;
        bool won = false;
        bool outOfTime = false;
        float cleared = 0.f;  // percent of the field taken
        int stars = 0;
        int cuts = 0;
        long frames = 0;
        double planningSeconds = 0;  // time spent forecasting and planning (not in line())
        int escapes = 0;             // cuts closed another way than planned, as balls came near
        /// "level 3 won 84.1% 2 stars 5 cuts 1234 frames"
        std::string line() const;
    };

    static constexpr long kDefaultFrameLimit = 60L * 60 * 5;  // five minutes of play a level

    explicit Bot(int levels = 1, long frameLimit = kDefaultFrameLimit);

    /// Called with each level's result as it ends.
    void setResultCallback(std::function<void(const Result&)> callback) { onResult = std::move(callback); }

    void eventsForFrame(long frame, std::vector<tern::InputEvent>* out) override;
    long endFrame() const override { return end; }

    bool finished() const { return state == State::Done; }
    const std::vector<Result>& results() const { return levelResults; }

    /// The playfield being played (the running scene's, not one coming in), else null.
    static MainGameLayer* activeLayer();

private:
    enum class State { Playing, Advancing, WaitingForLevel, Done };

    void play(long frame, MainGameLayer* layer, std::vector<tern::InputEvent>* out);
    void levelEnded(long frame, MainGameLayer* layer);
    /// Fills in what every result tells (level, share cleared, cuts, frames, planning time,
    /// escapes) beside what the caller set, keeps it and hands it to the call-back.
    void report(Result* result, long frame, MainGameLayer* layer);
    /// During a cut: forecasts the balls again and, when the path would be touched, takes the
    /// way out that leaves the most room.
    void recheck(long frame, MainGameLayer* layer);
    void swipe(Direction direction, std::vector<tern::InputEvent>* out);
    void tap(tern::Vec2 at, std::vector<tern::InputEvent>* out);
    void finish(long frame, long linger);

    int levelsToPlay;
    long levelFrameLimit;
    std::function<void(const Result&)> onResult;
    State state = State::Playing;
    long end = -1;
    std::vector<Result> levelResults;

    MainGameLayer* playedLayer = nullptr;  // the level being played; compared, never dereferenced once gone
    long levelStart = 0;
    double planningSeconds = 0;
    int escapes = 0;
    long nextCheck = 0;
    int cuts = 0;
    bool wasCutting = false;
    long nextPlan = 0;
    long restingSince = -1;

    CutPlan plan;
    long planFrame = 0;  // the frame the plan's swipe frame 1 is delivered before
    size_t nextSwipe = 0;

    long tapAt = 0;
    long waitUntil = 0;

    bool touchDown = false;
    tern::Vec2 touchAt;

    BallForecast forecast;
    CutPlanner planner;
};
