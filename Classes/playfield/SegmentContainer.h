// One straight edge of the field (or a line beside it) while the border lines are worked out.
// Kept as a reference-counted object so that edges can live in the engine's arrays.
#pragma once
#include <vector>

#include "tern.h"

class GPCPolygon;

class SegmentContainer : public tern::Ref {
public:
    static SegmentContainer* create(tern::Vec2 a, tern::Vec2 b);
    /// The edge from vertices[from] to vertices[to] of a contour, knowing where its outside lies
    /// and which way the contour turns at each end. `winding` is the sign of the contour's area
    /// (positive counter-clockwise, y up); with 0 nothing is known and the contour is probed.
    static SegmentContainer* createContourEdge(const std::vector<tern::Vec2>& vertices, size_t from, size_t to,
                                               int winding);
    /// The edges of a contour that get border lines, in contour order, each with its start in
    /// `starts`: every edge longer than 2, the closing edge whatever its length, and the tip of
    /// a spike or the floor of a slot thinner than 2 (an edge whose neighbours run opposite
    /// ways), without which the spike or slot would be left open.
    static void contourEdges(const std::vector<tern::Vec2>& vertices, int winding, tern::PointArray* starts,
                             tern::Array* edges);
    bool init(tern::Vec2 a, tern::Vec2 b);

    /// 0 when the ends lie within 2 of each other in x (vertical), otherwise 1 (horizontal). An
    /// edge of a contour knows its axis instead, so that a short horizontal one is horizontal.
    int getDirection() const;
    /// Whether the other edge may be merged with this one: parallel, and with the outside on the
    /// same side (two faces of a spike or a slot are parallel too, but face opposite ways).
    bool canMergeWith(const SegmentContainer* other) const;
    /// Which ends of this field edge sit at convex corners of the contour: 1 neither, 2 the low
    /// end, 4 the high end, 8 both.
    int validateAddExtentionForSegment(GPCPolygon* contour) const;

    tern::Vec2 pointA;
    tern::Vec2 pointB;
    /// Across the edge, the side of the field's outside: +1 toward greater x (vertical edge) or
    /// y (horizontal edge), -1 toward smaller, 0 when not known.
    int outside = 0;
    /// The corner at each end: 1 convex, -1 concave, 0 when not known.
    int cornerAtA = 0;
    int cornerAtB = 0;

private:
    int axis = -1;  // the orientation of a contour edge, -1 for any other segment
};
