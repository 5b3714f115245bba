// The steps of the runner and its cut as plain functions on plain values: the turn rule, an
// armed cut beginning or lapsing, where the path's points and segments lie, and the corners of
// a leg's band. The playfield plays them, the bot's planner forecasts with them and the title's
// tutorial draws its bands with them, so none of them holds a copy of a rule.
#pragma once
#include <array>

#include "core/Types.h"
#include "field/Direction.h"
#include "field/Rules.h"

namespace cutsteps {

/// Whether the runner at p may turn to `to`: never to no direction, only a quarter turn from
/// the path's last leg (None while no cut is open), and never towards an edge of the visible
/// area nearer than the edge margin.
bool mayTurn(Direction to, Direction lastLeg, tern::Vec2 p, tern::Size visible);

/// The runner's velocity running in the direction.
inline tern::Vec2 runnerVelocity(Direction d) { return unit(d) * rules::kRunnerSpeed; }

/// What becomes of a cut armed at `armedAt` with the runner now at p.
enum class ArmedCut { Waiting, Begins, Lapses };
/// The inside test (`inside()`, asked only once the runner is far enough) decides whether the
/// cut begins; one that has gone the lapse distance outside the field lapses.
template <class Inside>
ArmedCut advanceArmedCut(tern::Vec2 armedAt, tern::Vec2 p, Inside&& inside) {
    const float d = p.distance(armedAt);
    if (d < rules::kCutStartDistance) return ArmedCut::Waiting;
    if (inside()) return ArmedCut::Begins;
    return d >= rules::kCutLapseDistance ? ArmedCut::Lapses : ArmedCut::Waiting;
}

/// The two points the inside test probes while a cut is armed: to both sides of the travel.
std::array<tern::Vec2, 2> sideProbes(tern::Vec2 p, Direction travel);

/// The cut's first point, for a cut armed at `armedAt` running `d`.
inline tern::Vec2 firstPoint(tern::Vec2 armedAt, Direction d) {
    return along(armedAt, opposite(d), rules::kCutStartPullBack);
}
/// The cut's last point, for a runner that touched the border at p running `d`.
inline tern::Vec2 lastPoint(tern::Vec2 p, Direction d) { return along(p, opposite(d), rules::kRunnerPullBack); }
/// Where the physics segment of leg i begins: at its turn point, the first one a way into the cut.
inline tern::Vec2 legStart(tern::Vec2 turnPoint, Direction firstLeg, bool first) {
    return first ? along(turnPoint, firstLeg, rules::kFirstSegmentOffset) : turnPoint;
}
/// Where a leg's band ends, past the leg's end point e.
inline tern::Vec2 bandEnd(tern::Vec2 e, Direction d) { return along(e, d, rules::kLegExtension); }

/// The corners of the band `width` wide from b to a. `covers` is false for a leg of no length
/// (or of a length that is not a finite number), which covers nothing: its corners then have
/// no offset rather than ones that are not numbers.
struct LegCorners {
    std::array<tern::Vec2, 4> corner;
    bool covers = false;
};
LegCorners legCorners(tern::Vec2 a, tern::Vec2 b, float width = rules::kBandWidth);

}  // namespace cutsteps
