#include "bot/CutPlanner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "bot/BallForecast.h"
#include "field/CutSteps.h"
#include "field/Direction.h"
#include "field/Rules.h"
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/PlayfieldView.h"

namespace {

float distanceToSegment(tern::Vec2 p, tern::Vec2 a, tern::Vec2 b) {
    const tern::Vec2 ab = b - a;
    const float length2 = ab.x * ab.x + ab.y * ab.y;
    float t = length2 > 0.f ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / length2 : 0.f;
    t = std::clamp(t, 0.f, 1.f);
    return p.distance(a + ab * t);
}

tern::Vec2 segmentEnd(const cpShape* shape, bool second) {
    const cpVect v = second ? cpSegmentShapeGetB(shape) : cpSegmentShapeGetA(shape);
    return tern::Vec2(static_cast<float>(v.x), static_cast<float>(v.y));
}

}  // namespace

struct CutPlanner::Outcome {
    bool unfinished = false;  // still running when the forecast ended (the move itself went well so far)
    bool cuts = false;
    int beginFrame = 0;  // the frame the cut's first point was laid
    int stopFrame = 0;
    tern::Vec2 stop;
    std::vector<tern::Vec2> points;  // the path as the game completes it
    std::vector<Direction> directions;
    tern::Vec2 turnPoint;  // where a run turned off its fence (runs with a turn)
    float slack = 1e9f;    // smallest clearance beyond what was required
    float clearance = 1e9f;
};

void CutPlanner::load(const PlayfieldView& view) {
    field = &view.field();
    startingArea = view.startingArea();
    fences.clear();
    for (const std::vector<const cpShape*>& shapes : {view.frameWalls(), view.borderLines()})
        for (const cpShape* shape : shapes)
            fences.push_back({segmentEnd(shape, false), segmentEnd(shape, true),
                              static_cast<float>(cpSegmentShapeGetRadius(shape)) + rules::kRunnerRadius, false});
    contours.clear();
    for (int i = 0; i < field->count(); ++i) contours.emplace_back(field->polygonAtIndex(i));
    fieldArea = field->area();
    const tern::Size visible = tern::Director::getInstance()->getVisibleSize();
    width = visible.width;
    height = visible.height;
}

bool CutPlanner::inside(tern::Vec2 p, Direction direction, bool probes) const {
    const std::array<tern::Vec2, 2> points = probes ? cutsteps::sideProbes(p, direction) : std::array{p, p};
    for (const auto& contour : contours)
        for (int k = 0; k < (probes ? 2 : 1); ++k)
            if (contour->containtPosition(points[k])) return true;
    return false;
}

bool CutPlanner::simulate(tern::Vec2 p, const std::vector<CutPlan::Swipe>& swipes, int startFrame,
                          const BallForecast& forecast, const Options& options, Outcome* out) const {
    Start start;
    start.position = p;
    return simulateFrom(start, swipes, startFrame, forecast, options, out);
}

tern::Vec2 CutPlanner::legStart(const std::vector<tern::Vec2>& points, const std::vector<Direction>& directions,
                                size_t i) {
    return cutsteps::legStart(points[i], directions[0], i == 0);
}

bool CutPlanner::simulateFrom(const Start& from, const std::vector<CutPlan::Swipe>& swipes, int startFrame,
                              const BallForecast& forecast, const Options& options, Outcome* out) const {
    *out = Outcome();
    const float substep = static_cast<float>(tern::Director::getInstance()->getAnimationInterval()) / 2;
    const tern::Vec2 p = from.position;
    std::vector<char> touching(fences.size());
    for (size_t i = 0; i < fences.size(); ++i)
        touching[i] = distanceToSegment(p, fences[i].a, fences[i].b) < fences[i].reach;

    tern::Vec2 pos = p, velocity = from.velocity;
    bool pending = false, cutting = !from.points.empty(), turned = false;
    out->points = from.points;
    out->directions = from.directions;
    // Legs of the path older than the newest finished one end the level when the runner
    // comes to touch them.
    std::vector<char> touchingOwn;
    tern::Vec2 turnPoint;
    tern::Vec2 start;
    Direction cutDirection = from.directions.empty() ? Direction::None : from.directions.front();
    size_t next = 0;
    const int last = forecast.frames() - startFrame;
    for (int k = 1; k <= last; ++k) {
        // The physics step: two half steps, each followed by the contact test.
        bool stopped = false;
        for (int s = 0; s < 2 && !stopped; ++s) {
            if (velocity.x == 0.f && velocity.y == 0.f) break;
            pos = pos + velocity * substep;
            for (size_t i = 0; i < fences.size(); ++i) {
                const bool now = distanceToSegment(pos, fences[i].a, fences[i].b) < fences[i].reach;
                if (now && !touching[i]) {
                    if (fences[i].deadly) return false;
                    stopped = true;
                }
                touching[i] = now;
            }
            if (cutting && out->points.size() >= 3) {
                const size_t old = out->points.size() - 2;  // legs 0 .. old-1 are deadly
                touchingOwn.resize(old, 0);
                for (size_t i = 0; i < old; ++i) {
                    const bool now = distanceToSegment(pos, legStart(out->points, out->directions, i),
                                                       out->points[i + 1]) < rules::kRunnerRadius + rules::kPathRadius;
                    if (now && !touchingOwn[i]) return false;
                    touchingOwn[i] = now;
                }
            }
        }
        if (stopped) {
            out->stopFrame = k;
            out->stop = pos;
            if (cutting) {
                out->cuts = true;
                out->points.push_back(cutsteps::lastPoint(pos, out->directions.back()));
            }
            return next == swipes.size();
        }
        // The frame update: the swipe recognised this frame, then the cut's start.
        if (next < swipes.size() && swipes[next].frame == k) {
            const Direction code = swipes[next++].direction;
            const Direction lastDirection = out->directions.empty() ? Direction::None : out->directions.back();
            if (!cutsteps::mayTurn(code, lastDirection, pos, tern::Size(width, height))) return false;
            velocity = cutsteps::runnerVelocity(code);
            if (next > 1 && out->points.empty()) {
                turned = true;
                turnPoint = out->turnPoint = pos;
            }
            if (out->points.empty()) {
                if (cutting) return false;
                pending = !inside(pos, code, false);
                if (!pending) return false;  // a swipe inside the field only steers: not planned
                cutDirection = code;
                start = pos;
            } else {
                out->directions.push_back(code);
                out->points.push_back(pos);
                // The game marks every leg before the newest deadly at this turn; one the runner
                // touches already does not start a new contact.
                if (out->points.size() >= 3) {
                    const size_t old = out->points.size() - 2;
                    const size_t known = touchingOwn.size();
                    touchingOwn.resize(old, 0);
                    for (size_t i = known; i < old; ++i)
                        touchingOwn[i] =
                            distanceToSegment(pos, legStart(out->points, out->directions, i), out->points[i + 1]) <
                            rules::kRunnerRadius + rules::kPathRadius;
                }
            }
        }
        if (pending) {
            switch (cutsteps::advanceArmedCut(start, pos, [&] { return inside(pos, cutDirection, true); })) {
                case cutsteps::ArmedCut::Begins:
                    out->points.push_back(cutsteps::firstPoint(start, cutDirection));
                    out->directions.push_back(cutDirection);
                    out->beginFrame = k;
                    cutting = true;
                    pending = false;
                    break;
                case cutsteps::ArmedCut::Lapses:
                    pending = false;
                    break;
                case cutsteps::ArmedCut::Waiting:
                    break;
            }
            continue;
        }
        const int f = startFrame + k;
        const float required = rules::kBallRadius + rules::kPathRadius + options.margin + options.marginPerFrame * f;
        if (!cutting) {
            // A run that turned off a fence is held to the same distance from its turn on: where
            // the model and the game disagree by a hair, the game may have started a cut.
            if (options.guardRuns && turned) {
                for (size_t b = 0; b < forecast.balls().size(); ++b)
                    if (distanceToSegment(forecast.at(b, f), turnPoint, pos) < required) return false;
            }
            continue;
        }
        // Every leg laid so far and the live one up to the runner must stay clear of the balls.
        for (size_t b = 0; b < forecast.balls().size(); ++b) {
            const tern::Vec2 ball = forecast.at(b, f);
            for (size_t i = 0; i < out->points.size(); ++i) {
                const tern::Vec2 to = i + 1 < out->points.size() ? out->points[i + 1] : pos;
                const float d = distanceToSegment(ball, out->points[i], to);
                out->clearance = std::min(out->clearance, d - rules::kBallRadius - rules::kPathRadius);
                out->slack = std::min(out->slack, d - required);
                if (d < required && !options.measureOnly) return false;
            }
        }
    }
    out->unfinished = next == swipes.size();
    out->stop = pos;
    return false;  // still running when the forecast ends
}

float CutPlanner::keptArea(const Outcome& outcome, const BallForecast& forecast, int frame) const {
    tern::PointArray* points = tern::PointArray::create(outcome.points.size());
    for (const tern::Vec2& v : outcome.points) points->addControlPoint(v);
    tern::Array* directions = tern::Array::createWithCapacity(outcome.directions.size());
    for (Direction d : outcome.directions) directions->addObject(tern::Integer::create(code(d)));
    const std::unique_ptr<GPCPolygonSet> band(MainGameLayer::makePoligonsetFromPointArray(points, directions));
    if (!band) return fieldArea;
    const std::unique_ptr<GPCPolygonSet> cut(field->differenceWithPolygonSet(band.get()));
    float kept = 0.f;
    for (int i = 0; i < cut->count(); ++i) {
        const std::unique_ptr<GPCPolygon> piece(cut->polygonAtIndex(i));
        for (size_t b = 0; b < forecast.balls().size(); ++b) {
            if (forecast.balls()[b].holdsField && piece->containtPosition(forecast.at(b, frame))) {
                kept += piece->area();
                break;
            }
        }
    }
    return kept;
}

void CutPlanner::consider(CutPlan* best, tern::Vec2 p, const std::vector<CutPlan::Swipe>& swipes,
                          const BallForecast& forecast, const Options& options, int* evaluations) {
    Outcome outcome;
    if (!simulate(p, swipes, 0, forecast, options, &outcome) || !outcome.cuts) return;
    ++*evaluations;
    const float gain = fieldArea - keptArea(outcome, forecast, outcome.stopFrame);
    float score = gain / static_cast<float>(outcome.stopFrame + 30);
    // What is left at the end decides the level: a cut that wins it beats any other.
    if (rules::wins(rules::leftPercent(fieldArea - gain, startingArea))) score += 1e6f - outcome.stopFrame;
    if (score <= best->score) return;
    best->valid = true;
    best->swipes = swipes;
    best->cuts = true;
    best->gain = gain;
    best->frames = outcome.stopFrame;
    best->clearance = outcome.clearance;
    best->score = score;
}

bool CutPlanner::reachableFrom(tern::Vec2 p) const {
    Outcome outcome;
    for (Direction d : kDirections)
        if (simulate(p, {{1, d}}, 0, *dryForecast, dryOptions(), &outcome) && outcome.cuts) return true;
    return false;
}

CutPlanner::Options CutPlanner::dryOptions() {
    Options dry;
    dry.margin = -1e9f;
    dry.marginPerFrame = 0.f;
    return dry;
}

float CutPlanner::bestFrom(tern::Vec2 p, int startFrame, int depth, const BallForecast& forecast,
                           const Options& options, bool* reachable) const {
    float best = 0.f;
    for (Direction d : kDirections) {
        Outcome straight;
        if (!simulate(p, {{1, d}}, startFrame, forecast, dryOptions(), &straight)) continue;
        const int stopAt = startFrame + straight.stopFrame;
        if (straight.cuts) {
            *reachable = true;
            Outcome safe;
            if (!simulate(p, {{1, d}}, startFrame, forecast, options, &safe)) continue;
            const float gain = fieldArea - keptArea(safe, forecast, stopAt);
            best = std::max(best, gain / static_cast<float>(stopAt + 30));
        } else if (depth > 0 && straight.stop.distance(p) > 8.f) {
            bool ignored = false;
            best = std::max(best, 0.8f * bestFrom(straight.stop, stopAt, depth - 1, forecast, options, &ignored));
        }
    }
    return best;
}

CutPlan CutPlanner::plan(const PlayfieldView& view, const BallForecast& forecast, const Options& options) {
    load(view);
    dryForecast = &forecast;
    const tern::Vec2 p0 = view.runnerPosition();
    const Options dry = dryOptions();
    CutPlan best;
    int evaluations = 0;
    using Swipes = std::vector<CutPlan::Swipe>;
    std::vector<std::pair<Swipes, Outcome>> runs;      // straight moves that only take the runner elsewhere
    std::vector<std::pair<Swipes, Outcome>> turnRuns;  // the same with a turn on the way
    for (Direction d1 : kDirections) {
        Outcome straight;
        if (!simulate(p0, {{1, d1}}, 0, forecast, dry, &straight)) continue;
        if (!straight.cuts) {
            if (straight.stop.distance(p0) <= 8.f) continue;
            runs.emplace_back(Swipes{{1, d1}}, straight);
            // Sliding along a fence, then turning off it: the cut starts where the turn is made.
            for (int ks = 2; ks < straight.stopFrame; ks += 3) {
                for (Direction d2 : kDirections) {
                    if (isHorizontal(d2) == isHorizontal(d1)) continue;
                    Outcome slide;
                    if (!simulate(p0, {{1, d1}, {ks, d2}}, 0, forecast, dry, &slide)) continue;
                    if (!slide.cuts) {
                        // Off the fence but not into the field: a way to somewhere else.
                        if (slide.stop.distance(p0) > 8.f && slide.stop.distance(straight.stop) > 8.f)
                            turnRuns.emplace_back(Swipes{{1, d1}, {ks, d2}}, slide);
                        continue;
                    }
                    consider(&best, p0, {{1, d1}, {ks, d2}}, forecast, options, &evaluations);
                    for (int kt = slide.beginFrame + 3; kt < slide.stopFrame - 1; kt += 6)
                        for (Direction d3 : kDirections)
                            if (isHorizontal(d3) != isHorizontal(d2))
                                consider(&best, p0, {{1, d1}, {ks, d2}, {kt, d3}}, forecast, options, &evaluations);
                }
            }
            continue;
        }
        consider(&best, p0, {{1, d1}}, forecast, options, &evaluations);
        // One turn, and two turns coming back the way it went in.
        for (int kt = straight.beginFrame + 2; kt < straight.stopFrame - 1; kt += 3) {
            for (Direction d2 : kDirections) {
                if (isHorizontal(d2) == isHorizontal(d1)) continue;
                consider(&best, p0, {{1, d1}, {kt, d2}}, forecast, options, &evaluations);
                for (int kt2 = kt + 5; kt2 <= kt + 60; kt2 += 5)
                    consider(&best, p0, {{1, d1}, {kt, d2}, {kt2, opposite(d1)}}, forecast, options, &evaluations);
            }
        }
    }
    // Runs along the fences: worth it when a cut from where the runner stops (or from where a
    // second run takes it) is better than any cut from here, counting the frames the runs take.
    const bool cutHere = reachableFrom(p0);
    auto take = [&best](const Swipes& swipes, const Outcome& run, float score) {
        if (score <= best.score) return;
        best = CutPlan();
        best.valid = true;
        best.swipes = swipes;
        best.cuts = false;
        best.frames = run.stopFrame;
        best.score = score;
    };
    for (const auto& [swipes, run] : runs) {
        bool reachable = false;
        float score = 0.8f * bestFrom(run.stop, run.stopFrame, 1, forecast, options, &reachable);
        // Nothing safe anywhere yet: stay where a cut can start, else make for such a place.
        if (score <= 0.f && !cutHere) score = reachable ? 1e-4f - 1e-7f * run.stopFrame : 1e-9f * run.stop.distance(p0);
        take(swipes, run, score);
    }
    // Runs that turn off a fence cost more to weigh; they matter when nothing better is found,
    // above all to get from the screen's edge to a fence of the field.
    if (!best.cuts) {
        for (const auto& [swipes, run] : turnRuns) {
            bool reachable = false;
            Options guarded = options;
            guarded.guardRuns = true;
            Outcome safe;
            // A run that stops soon after its turn is where the model is least sure; the game
            // may have gone on into the field and started a cut.
            if (!simulate(p0, swipes, 0, forecast, guarded, &safe) || safe.stop.distance(safe.turnPoint) < 40.f)
                continue;
            float score = 0.8f * bestFrom(run.stop, run.stopFrame, 0, forecast, options, &reachable);
            if (score <= 0.f && !cutHere && reachable) score = 1e-4f - 1e-7f * run.stopFrame;
            take(swipes, run, score);
        }
    }
    contours.clear();
    return best;
}

CutPlanner::Start CutPlanner::liveStart(const PlayfieldView& view) {
    Start start;
    start.position = view.runnerPosition();
    const cpVect v = view.runnerVelocity();
    start.velocity = tern::Vec2(static_cast<float>(v.x), static_cast<float>(v.y));
    start.points = view.pathPoints().getControlPoints();
    start.directions = view.pathDirections();
    return start;
}

Playout CutPlanner::playOut(const PlayfieldView& view, const BallForecast& forecast,
                            const std::vector<CutPlan::Swipe>& swipes) {
    load(view);
    Outcome outcome;
    Playout out;
    out.played = simulateFrom(liveStart(view), swipes, 0, forecast, dryOptions(), &outcome);
    out.cuts = outcome.cuts;
    out.beginFrame = outcome.beginFrame;
    out.stopFrame = outcome.stopFrame;
    out.stop = outcome.stop;
    out.points = outcome.points;
    out.directions = outcome.directions;
    out.fieldLeft = outcome.cuts ? keptArea(outcome, forecast, outcome.stopFrame) : fieldArea;
    contours.clear();
    return out;
}

float CutPlanner::check(const PlayfieldView& view, const BallForecast& forecast,
                        const std::vector<CutPlan::Swipe>& swipes, const Options& options) {
    load(view);
    const Start start = liveStart(view);
    Outcome outcome;
    const bool closes = simulateFrom(start, swipes, 0, forecast, options, &outcome);
    contours.clear();
    if (!closes && !outcome.unfinished) {
        // Refused, run into its own path, or a ball came within the margin: which, the slack says.
        return outcome.slack < 0.f ? outcome.slack : kRefused;
    }
    return outcome.slack;
}

CutPlan CutPlanner::escape(const PlayfieldView& view, const BallForecast& forecast,
                           const std::vector<CutPlan::Swipe>& current, const Options& options) {
    load(view);
    const Start start = liveStart(view);
    if (start.points.empty() || start.directions.empty()) return CutPlan();
    const Direction heading = start.directions.back();
    // Every way out is played to its end; the room it leaves is what is compared.
    Options open = options;
    open.measureOnly = true;
    CutPlan best;
    float bestRoom = kRefused;
    auto consider = [&](const std::vector<CutPlan::Swipe>& swipes, float bonus) {
        Outcome outcome;
        if (!simulateFrom(start, swipes, 0, forecast, open, &outcome) || !outcome.cuts) return;
        const float room = outcome.slack + bonus;
        if (room <= bestRoom) return;
        bestRoom = room;
        best = CutPlan();
        best.valid = true;
        best.cuts = true;
        best.swipes = swipes;
        best.frames = outcome.stopFrame;
        best.clearance = outcome.clearance;
        best.score = room;
    };
    // What was planned keeps its place unless something else leaves clearly more room.
    consider(current, 1.f);
    consider({}, 0.f);
    for (int k = 1; k <= 40; k += k < 8 ? 1 : 2) {
        for (Direction d : kDirections) {
            if (isHorizontal(d) == isHorizontal(heading)) continue;
            consider({{k, d}}, 0.f);
            // Back the way the cut came in, towards the fence it left.
            for (int k2 = k + 2; k2 <= k + 40; k2 += 2) consider({{k, d}, {k2, opposite(heading)}}, 0.f);
        }
    }
    contours.clear();
    return best;
}
