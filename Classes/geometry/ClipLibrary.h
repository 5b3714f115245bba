// The polygon records that GPCPolygon and GPCPolygonSet keep, and the four calls into the
// clipping library made on them. Only ClipLibrary.cpp knows which library does the work, so
// another clipper or tessellator can replace it behind this header.
#pragma once
#include <cstdint>
#include <vector>

struct ClipVertex {
    double x, y;
};

/// One contour or one triangle strip; `vertex` is malloc'd storage of `count` vertices.
struct ClipVertexList {
    int32_t count;
    ClipVertex* vertex;
};

/// Any number of contours, each with a hole flag (1 hole, 0 outer). Empty: 0 and null arrays.
/// The holder owns every array and frees them with releasePolygon.
struct ClipPolygon {
    int32_t contourCount;
    int32_t* hole;
    ClipVertexList* contour;
};

/// Triangle strips: every three consecutive vertices of a strip form one triangle.
struct ClipStrips {
    int32_t stripCount;
    ClipVertexList* strip;
};

enum class ClipOp { Difference, Intersection, Xor, Union };

namespace ClipLibrary {

/// Fills the empty `result` with new storage holding (subject op clip). Both operands are read
/// under the even-odd rule, whatever their orientation or hole flags, and are left unchanged.
void clip(ClipOp op, const ClipPolygon* subject, const ClipPolygon* clip, ClipPolygon* result);
/// Triangles covering (subject op clip) exactly once, each handed back as a strip of three.
void stripClip(ClipOp op, const ClipPolygon* subject, const ClipPolygon* clip, ClipStrips* result);
/// The same triangles appended to `corners`, three corners each. Horizontal and vertical edges
/// go through working storage kept between calls, so once it and `corners` have grown to a
/// shape's size such a call allocates nothing.
void clipTriangles(ClipOp op, const ClipPolygon* subject, const ClipPolygon* clip, std::vector<ClipVertex>& corners);
/// Frees every array of the record; it is empty afterwards.
void releasePolygon(ClipPolygon* polygon);
void releaseStrips(ClipStrips* strips);

}  // namespace ClipLibrary
