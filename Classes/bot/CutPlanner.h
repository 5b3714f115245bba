// Chooses the bot's next move while the runner stands still on a fence: a straight cut, a cut
// with one or two quarter turns, or a run to another place on the fences to cut from there.
//
// Every candidate is played out frame by frame on a model of the runner that follows the
// playfield's own rules and steps (field/Rules.h, field/CutSteps.h: half-frame physics steps at
// the runner's speed, a stop at the first fence it comes to touch, the armed cut beginning or
// lapsing, the turn rule near the screen's edges). The balls come from a forecast on a copy
// of the physics. A candidate is kept only when every ball stays clear of the path for as long
// as the path is open; of those, the one taking the most field per frame wins. The field a cut
// takes is worked out with the playfield's own band and clipping code.
#pragma once
#include <memory>
#include <vector>

#include "field/Direction.h"
#include "geometry/GPCPolygon.h"
#include "tern.h"

class BallForecast;
class GPCPolygonSet;
class PlayfieldView;

struct CutPlan {
    bool valid = false;
    /// Swipes: the frame (counted from the plan, 1 for the coming frame) and direction. The
    /// first starts from rest; the others are turns.
    struct Swipe {
        int frame = 0;
        Direction direction = Direction::None;
    };
    std::vector<Swipe> swipes;
    bool cuts = false;      // false: the move only takes the runner elsewhere
    float gain = 0.f;       // field area the cut takes (for a run: the best cut from where it stops)
    int frames = 0;         // frames from the plan until the runner stops
    float clearance = 0.f;  // closest approach of a ball to the open path, beyond contact
    float score = 0.f;
};

/// What the planner's model makes of a list of swipes: whether it played them to a stop, on
/// which frames (counted as the swipes' are) the cut began and the runner stopped, where it
/// stopped, the path as the game completes it, and the field left afterwards.
struct Playout {
    bool played = false;  // every swipe taken and the runner stopped on a fence within the forecast
    bool cuts = false;
    int beginFrame = 0;
    int stopFrame = 0;
    tern::Vec2 stop;
    std::vector<tern::Vec2> points;
    std::vector<Direction> directions;
    float fieldLeft = 0.f;
};

class CutPlanner {
public:
    struct Options {
        float margin = 10.f;          // clearance kept from every ball, design units
        float marginPerFrame = 0.1f;  // more the further ahead the forecast reaches
        bool guardRuns = false;       // hold runs that turn off a fence to the margin too
        bool measureOnly = false;     // play on when a ball comes closer; only note the room left
    };

    /// Plans from the layer's current state (the runner at rest). The forecast should reach
    /// at least kForecastFrames ahead.
    CutPlan plan(const PlayfieldView& view, const BallForecast& forecast, const Options& options);

    /// While a cut is open: plays the swipes still to come (frames counted from now, 1 for the
    /// coming frame) from the runner's live state. Returns the least room a ball leaves beyond
    /// the margin while the path stays open (negative: it comes closer than the margin), or
    /// kRefused when a swipe would be refused or the runner would run into its own path. A
    /// path still open when the forecast ends counts what happened up to then.
    float check(const PlayfieldView& view, const BallForecast& forecast, const std::vector<CutPlan::Swipe>& swipes,
                const Options& options);
    /// The roomiest way to close the open cut from the live state: straight on, or a quarter
    /// turn soon, or two (back towards where the cut came from), compared with `current`, the
    /// swipes still planned. Invalid only when no move closes the cut within the forecast.
    CutPlan escape(const PlayfieldView& view, const BallForecast& forecast, const std::vector<CutPlan::Swipe>& current,
                   const Options& options);

    /// Plays the swipes on the model from the layer's current state, with no margin kept from
    /// the balls (a test compares it with the game playing the same swipes).
    Playout playOut(const PlayfieldView& view, const BallForecast& forecast, const std::vector<CutPlan::Swipe>& swipes);

    static constexpr float kRefused = -1e9f;
    static constexpr int kForecastFrames = 300;

private:
    struct Fence {
        tern::Vec2 a, b;
        float reach;  // touching when the runner's centre is closer than this
        bool deadly;  // an old leg of the path: touching it ends the level
    };
    struct Outcome;
    /// The runner as a move starts: at rest on a fence, or running with a cut open.
    struct Start {
        tern::Vec2 position;
        tern::Vec2 velocity;
        std::vector<tern::Vec2> points;  // the open cut's points so far (empty: no cut)
        std::vector<Direction> directions;
    };

    void load(const PlayfieldView& view);
    static Start liveStart(const PlayfieldView& view);
    bool inside(tern::Vec2 p, Direction direction, bool probes) const;
    /// Plays the swipes out from p at rest; false when a swipe is refused or the runner dies.
    bool simulate(tern::Vec2 p, const std::vector<CutPlan::Swipe>& swipes, int startFrame, const BallForecast& forecast,
                  const Options& options, Outcome* out) const;
    /// The same from any start; false also when the forecast ends first (out->unfinished).
    bool simulateFrom(const Start& from, const std::vector<CutPlan::Swipe>& swipes, int startFrame,
                      const BallForecast& forecast, const Options& options, Outcome* out) const;
    static tern::Vec2 legStart(const std::vector<tern::Vec2>& points, const std::vector<Direction>& directions,
                               size_t i);
    /// Field left after the cut, with the balls where the forecast has them on `frame`.
    float keptArea(const Outcome& outcome, const BallForecast& forecast, int frame) const;
    /// Score of the best safe straight cut from p (at rest from startFrame on), or through up
    /// to `depth` runs first; *reachable is set when any cut starts there, safe or not.
    float bestFrom(tern::Vec2 p, int startFrame, int depth, const BallForecast& forecast, const Options& options,
                   bool* reachable) const;
    bool reachableFrom(tern::Vec2 p) const;
    static Options dryOptions();
    void consider(CutPlan* best, tern::Vec2 p, const std::vector<CutPlan::Swipe>& swipes, const BallForecast& forecast,
                  const Options& options, int* evaluations);

    std::vector<Fence> fences;
    std::vector<std::unique_ptr<GPCPolygon>> contours;
    const GPCPolygonSet* field = nullptr;
    float startingArea = 0.f;
    const BallForecast* dryForecast = nullptr;
    float fieldArea = 0.f;
    float width = 640.f, height = 1136.f;
};
