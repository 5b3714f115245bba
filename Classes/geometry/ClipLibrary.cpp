// Booleans of horizontal and vertical edges, all the playfield makes, go through our own exact
// sweep; anything else through Clipper 6.4 on integer coordinates, its output then cut into
// simple loops the same way. The GLU tessellator turns a clip result, holes included, into
// triangles.
#include "geometry/ClipLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <vector>

#include <GL/glu.h>
#include <polyclipping/clipper.hpp>

#include "core/Log.h"
#include "geometry/ClipRecord.h"
#include "geometry/RectilinearClip.h"

namespace {

// The general clipper works on integers: coordinates scaled by 2^16, which is exact for whole
// and half points and any float of magnitude 128 or more. Output corners that came from an input
// are mapped back to that input's value (GridValues below), so the others come back bit for bit
// too; only new intersection points of slanted edges are rounded to the grid. Scaled values stay
// inside Clipper's 2^30 fast range up to 16384 points.
constexpr double kScale = 65536.0;
// Anything beyond this (or not a number) is no coordinate of the game; clamping keeps Clipper
// from refusing the whole record.
constexpr double kLimit = 1.0e9;

double clamped(double v) {
    if (!(v == v)) return 0.0;
    if (v > kLimit) return kLimit;
    if (v < -kLimit) return -kLimit;
    return v;
}

ClipperLib::cInt toFixed(double v) { return static_cast<ClipperLib::cInt>(std::llround(clamped(v) * kScale)); }

ClipperLib::Paths toPaths(const ClipPolygon* polygon) {
    ClipperLib::Paths paths;
    if (polygon == nullptr) return paths;
    paths.reserve(polygon->contourCount);
    for (int c = 0; c < polygon->contourCount; ++c) {
        const ClipVertexList& list = polygon->contour[c];
        if (list.count < 3) continue;
        ClipperLib::Path path;
        path.reserve(list.count);
        for (int i = 0; i < list.count; ++i) path.emplace_back(toFixed(list.vertex[i].x), toFixed(list.vertex[i].y));
        paths.push_back(std::move(path));
    }
    return paths;
}

// Every input coordinate by its grid value, so that output corners that came from an input
// come back as that input's double, whatever grid it was on.
struct GridValues {
    std::vector<std::pair<ClipperLib::cInt, double>> x, y;

    void add(const ClipPolygon* polygon) {
        if (polygon == nullptr) return;
        for (int c = 0; c < polygon->contourCount; ++c) {
            const ClipVertexList& list = polygon->contour[c];
            for (int i = 0; i < list.count; ++i) {
                x.emplace_back(toFixed(list.vertex[i].x), list.vertex[i].x);
                y.emplace_back(toFixed(list.vertex[i].y), list.vertex[i].y);
            }
        }
    }
    void seal() {
        std::sort(x.begin(), x.end());
        std::sort(y.begin(), y.end());
    }
    static double back(const std::vector<std::pair<ClipperLib::cInt, double>>& values, ClipperLib::cInt v) {
        auto it = std::lower_bound(
            values.begin(), values.end(), v,
            [](const std::pair<ClipperLib::cInt, double>& e, ClipperLib::cInt k) { return e.first < k; });
        if (it != values.end() && it->first == v && std::isfinite(it->second)) return it->second;
        return static_cast<double>(v) / kScale;
    }
};

void collectNode(const ClipperLib::PolyNode* node, const GridValues& grid, std::vector<std::vector<ClipVertex>>& out) {
    const ClipperLib::Path& path = node->Contour;
    if (path.size() >= 3) {
        std::vector<ClipVertex> vertices(path.size());
        for (size_t i = 0; i < path.size(); ++i)
            vertices[i] = {GridValues::back(grid.x, path[i].X), GridValues::back(grid.y, path[i].Y)};
        out.push_back(std::move(vertices));
    }
    for (const ClipperLib::PolyNode* child : node->Childs) collectNode(child, grid, out);
}

ClipperLib::ClipType clipType(ClipOp op) {
    switch (op) {
        case ClipOp::Difference:
            return ClipperLib::ctDifference;
        case ClipOp::Intersection:
            return ClipperLib::ctIntersection;
        case ClipOp::Xor:
            return ClipperLib::ctXor;
        case ClipOp::Union:
            return ClipperLib::ctUnion;
    }
    return ClipperLib::ctIntersection;
}

// --- tessellation -------------------------------------------------------------------------

struct Tessellation {
    std::vector<ClipVertex> triangleCorners;
    std::deque<ClipVertex> combined;  // a deque never moves what it already holds
    bool failed = false;
};

void GLAPIENTRY onBegin(GLenum, void*) {}
// Registering an edge-flag call-back is what makes GLU hand out plain triangles only, never
// fans or strips, so every three vertices are one triangle.
void GLAPIENTRY onEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY onVertex(void* vertex, void* data) {
    static_cast<Tessellation*>(data)->triangleCorners.push_back(*static_cast<const ClipVertex*>(vertex));
}

void GLAPIENTRY onCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
    auto* t = static_cast<Tessellation*>(data);
    t->combined.push_back({coords[0], coords[1]});
    *out = &t->combined.back();
}

void GLAPIENTRY onError(GLenum, void* data) { static_cast<Tessellation*>(data)->failed = true; }

template <class F>
_GLUfuncptr callback(F* f) {
    return reinterpret_cast<_GLUfuncptr>(f);
}

void tessellate(const ClipPolygon* region, ClipStrips* result) {
    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr) {
        tern::log("ClipLibrary: no tessellator");
        return;
    }
    Tessellation t;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, callback(onBegin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, callback(onEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, callback(onVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, callback(onCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, callback(onError));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessNormal(tess, 0.0, 0.0, 1.0);

    // GLU keeps pointers to the coordinates until the polygon ends: size the store up front.
    // Coordinates that are not numbers or out of all proportion are clamped as for clipping,
    // since the tessellator has no defence against them.
    size_t total = 0;
    for (int c = 0; c < region->contourCount; ++c) total += region->contour[c].count;
    std::vector<GLdouble> coords(total * 3);
    std::vector<ClipVertex> vertices(total);
    size_t k = 0;

    gluTessBeginPolygon(tess, &t);
    for (int c = 0; c < region->contourCount; ++c) {
        const ClipVertexList& list = region->contour[c];
        gluTessBeginContour(tess);
        for (int i = 0; i < list.count; ++i) {
            vertices[k] = {clamped(list.vertex[i].x), clamped(list.vertex[i].y)};
            GLdouble* xyz = &coords[k * 3];
            xyz[0] = vertices[k].x;
            xyz[1] = vertices[k].y;
            xyz[2] = 0.0;
            gluTessVertex(tess, xyz, &vertices[k]);
            ++k;
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);

    if (t.failed) {
        tern::log("ClipLibrary: tessellation failed");
        return;
    }
    const int triangles = static_cast<int>(t.triangleCorners.size() / 3);
    if (triangles == 0) return;
    result->strip = static_cast<ClipVertexList*>(std::malloc(sizeof(ClipVertexList) * triangles));
    for (int i = 0; i < triangles; ++i) {
        ClipVertexList& strip = result->strip[i];
        strip.count = 3;
        strip.vertex = static_cast<ClipVertex*>(std::malloc(sizeof(ClipVertex) * 3));
        for (int j = 0; j < 3; ++j) strip.vertex[j] = t.triangleCorners[i * 3 + j];
    }
    result->stripCount = triangles;
}

}  // namespace

namespace ClipLibrary {

void clip(ClipOp op, const ClipPolygon* subject, const ClipPolygon* clipRegion, ClipPolygon* result) {
    if (RectilinearClip::accepts(subject) && RectilinearClip::accepts(clipRegion)) {
        RectilinearClip::clip(op, subject, clipRegion, result);
        return;
    }
    ClipperLib::Clipper clipper;
    ClipperLib::PolyTree tree;
    try {
        clipper.AddPaths(toPaths(subject), ClipperLib::ptSubject, true);
        clipper.AddPaths(toPaths(clipRegion), ClipperLib::ptClip, true);
        clipper.Execute(clipType(op), tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    } catch (const std::exception& e) {
        tern::log("ClipLibrary: clipping failed: %s", e.what());
        return;
    }
    GridValues grid;
    grid.add(subject);
    grid.add(clipRegion);
    grid.seal();
    // Clipper's outer contours run counter-clockwise and its holes clockwise: the region is on
    // the left of every edge, as the loop splitting expects.
    std::vector<std::vector<ClipVertex>> boundaries;
    for (const ClipperLib::PolyNode* node : tree.Childs) collectNode(node, grid, boundaries);
    const RectilinearClip::LoopList loops = RectilinearClip::simpleLoops(boundaries);
    for (int pass = 0; pass < 2; ++pass)
        for (const RectilinearClip::Loop& loop : loops)
            if (loop.hole == (pass == 1))
                ClipRecord::appendContour(result, loop.vertices.data(), static_cast<int>(loop.vertices.size()),
                                          loop.hole ? 1 : 0);
}

void stripClip(ClipOp op, const ClipPolygon* subject, const ClipPolygon* clipRegion, ClipStrips* result) {
    // Horizontal and vertical edges: the region's rectangles, two triangles each, straight from
    // the sweep.
    if (RectilinearClip::accepts(subject) && RectilinearClip::accepts(clipRegion)) {
        std::vector<RectilinearClip::Rect> rects;
        RectilinearClip::rectangles(op, subject, clipRegion, rects);
        if (rects.empty()) return;
        const int triangles = static_cast<int>(rects.size() * 2);
        result->strip = static_cast<ClipVertexList*>(std::malloc(sizeof(ClipVertexList) * triangles));
        for (size_t r = 0; r < rects.size(); ++r) {
            ClipVertex corners[6];
            RectilinearClip::triangleCorners(rects[r], corners);
            for (int t = 0; t < 2; ++t) {
                ClipVertexList& strip = result->strip[2 * r + t];
                strip.count = 3;
                strip.vertex = static_cast<ClipVertex*>(std::malloc(sizeof(ClipVertex) * 3));
                for (int c = 0; c < 3; ++c) strip.vertex[c] = corners[3 * t + c];
            }
        }
        result->stripCount = triangles;
        return;
    }
    // A record intersected with itself is its own even-odd region, which is exactly what the
    // tessellator's odd winding rule fills: measuring and drawing a set skip the clipper.
    if (op == ClipOp::Intersection && subject == clipRegion) {
        if (subject != nullptr && subject->contourCount > 0) tessellate(subject, result);
        return;
    }
    ClipPolygon region = {0, nullptr, nullptr};
    clip(op, subject, clipRegion, &region);
    if (region.contourCount > 0) tessellate(&region, result);
    releasePolygon(&region);
}

void clipTriangles(ClipOp op, const ClipPolygon* subject, const ClipPolygon* clipRegion,
                   std::vector<ClipVertex>& corners) {
    if (RectilinearClip::accepts(subject) && RectilinearClip::accepts(clipRegion)) {
        thread_local std::vector<RectilinearClip::Rect> rects;
        rects.clear();
        RectilinearClip::rectangles(op, subject, clipRegion, rects);
        for (const RectilinearClip::Rect& r : rects) {
            ClipVertex six[6];
            RectilinearClip::triangleCorners(r, six);
            corners.insert(corners.end(), six, six + 6);
        }
        return;
    }
    ClipStrips strips = {0, nullptr};
    stripClip(op, subject, clipRegion, &strips);
    for (int s = 0; s < strips.stripCount; ++s)
        corners.insert(corners.end(), strips.strip[s].vertex, strips.strip[s].vertex + strips.strip[s].count);
    releaseStrips(&strips);
}

void releasePolygon(ClipPolygon* polygon) {
    for (int c = 0; c < polygon->contourCount; ++c) std::free(polygon->contour[c].vertex);
    std::free(polygon->contour);
    std::free(polygon->hole);
    polygon->contourCount = 0;
    polygon->contour = nullptr;
    polygon->hole = nullptr;
}

void releaseStrips(ClipStrips* strips) {
    for (int s = 0; s < strips->stripCount; ++s) std::free(strips->strip[s].vertex);
    std::free(strips->strip);
    strips->stripCount = 0;
    strips->strip = nullptr;
}

}  // namespace ClipLibrary
