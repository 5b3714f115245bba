// One straight edge of the field (or a line beside it) while the border lines are worked out.
// Kept as a reference-counted object so that edges can live in the engine's arrays.
#pragma once
#include "tern.h"

class GPCPolygon;

class SegmentContainer : public tern::Ref {
public:
    static SegmentContainer* create(tern::Vec2 a, tern::Vec2 b);
    bool init(tern::Vec2 a, tern::Vec2 b);

    /// 0 when the ends lie within 2 of each other in x (vertical), otherwise 1 (horizontal).
    int getDirection() const;
    /// Which ends of this field edge sit at convex corners of the contour: 1 neither, 2 the low
    /// end, 4 the high end, 8 both.
    int validateAddExtentionForSegment(GPCPolygon* contour) const;

    tern::Vec2 pointA;
    tern::Vec2 pointB;
};
