// The runner's and the cut's steps (see CutSteps.h).
#include "field/CutSteps.h"

#include <cmath>

namespace cutsteps {

// With no last leg both axis tests are false, so all four turns pass the quarter-turn rule. The
// margin itself still allows a turn: at a visible width of 640 the runner may turn right at x 624
// but not at 625.
bool mayTurn(Direction to, Direction lastLeg, tern::Vec2 p, tern::Size visible) {
    switch (to) {
        case Direction::Left:
            return !isHorizontal(lastLeg) && !(p.x < rules::kEdgeMargin);
        case Direction::Right:
            return !isHorizontal(lastLeg) && !(p.x > visible.width - rules::kEdgeMargin);
        case Direction::Up:
            return !isVertical(lastLeg) && !(p.y > visible.height - rules::kEdgeMargin);
        case Direction::Down:
            return !isVertical(lastLeg) && !(p.y < rules::kEdgeMargin);
        default:
            return false;
    }
}

// Travel that is not vertical, None included, is probed above and below.
std::array<tern::Vec2, 2> sideProbes(tern::Vec2 p, Direction travel) {
    const tern::Vec2 side =
        isVertical(travel) ? tern::Vec2(rules::kProbeOffset, 0) : tern::Vec2(0, rules::kProbeOffset);
    return {p - side, p + side};
}

LegCorners legCorners(tern::Vec2 a, tern::Vec2 b, float width) {
    const tern::Vec2 d = a - b;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    LegCorners out;
    out.covers = length > 0 && std::isfinite(length);
    // The offset is d turned a quarter and scaled to half the width: for b (0, 0), a (0, 100) and
    // width 40, ox is 20 and oy 0, so the band spans x -20 to 20.
    const float ox = length > 0 ? width * d.y / length / 2 : 0;
    const float oy = length > 0 ? width * d.x / length / 2 : 0;
    out.corner = {tern::Vec2(a.x - ox, a.y + oy), tern::Vec2(a.x + ox, a.y - oy), tern::Vec2(b.x + ox, b.y - oy),
                  tern::Vec2(b.x - ox, b.y + oy)};
    return out;
}

}  // namespace cutsteps
