/*
 * Keeps one contour of 64-bit vertices and answers geometric questions about it. The constructors
 * that take vertices copy them first and derive the hole flag from the winding afterwards; later
 * edits leave that flag alone. Area and filling wrap the contour in a temporary GPCPolygonSet and
 * work on its triangles, while containment counts edge crossings directly. prepareForManyQueries
 * builds an optional index of edges by y for containtPosition; addPoint and insertPoint drop it,
 * so it has to be built again after an edit.
 */
#include "geometry/GPCPolygon.h"

#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <cmath>

#include "core/PointArray.h"
#include "geometry/ClipRecord.h"
#include "geometry/ClipTriangles.h"
#include "geometry/GPCPolygonSet.h"
#include "renderer/DrawPrimitives.h"

GPCPolygon::GPCPolygon() : record{0, nullptr, nullptr} {}

GPCPolygon::GPCPolygon(const tern::PointArray* points) : record{0, nullptr, nullptr} {
    const int n = points != nullptr ? static_cast<int>(points->count()) : 0;
    // A null or empty list still gets a contour of zero vertices, so hole[0] below exists.
    ClipRecord::appendContour(&record, nullptr, n, 0);
    for (int i = 0; i < n; ++i) {
        const tern::Vec2& p = points->getControlPoints()[i];
        record.contour[0].vertex[i] = {p.x, p.y};
    }
    // The 0 passed above was only a placeholder: the winding can be measured only once the
    // vertices are in place.
    record.hole[0] = isHoleFromWinding();
}

GPCPolygon::GPCPolygon(const ClipVertexList* vertices) : record{0, nullptr, nullptr} {
    if (vertices != nullptr)
        ClipRecord::appendContour(&record, vertices->vertex, vertices->count, 0);
    else
        ClipRecord::appendContour(&record, nullptr, 0, 0);
    record.hole[0] = isHoleFromWinding();
}

GPCPolygon::~GPCPolygon() { ClipLibrary::releasePolygon(&record); }

int GPCPolygon::isHoleFromWinding() const {
    if (record.contourCount == 0) return 0;
    return isHoleFromWindingList(&record.contour[0]) ? 1 : 0;
}

bool GPCPolygon::isHoleFromWindingList(const ClipVertexList* vertices) {
    if (vertices == nullptr) return true;
    // The sum is rounded to 32 bits after every term, as the game has always measured winding.
    float sum = 0.f;
    const int n = vertices->count;
    for (int i = 0; i < n; ++i) {
        const ClipVertex& a = vertices->vertex[i];
        const ClipVertex& b = vertices->vertex[i + 1 < n ? i + 1 : 0];
        const double term = (a.x * b.y - b.x * a.y) / 2.0;
        sum = static_cast<float>(sum + term);
    }
    return !(sum > 0.f);
}

// Reads the stored flag, which can differ from isHoleFromWinding once points have been added.
bool GPCPolygon::isHole() const { return record.contourCount > 0 && record.hole[0] != 0; }

int GPCPolygon::count() const { return record.contourCount > 0 ? record.contour[0].count : 0; }

tern::Vec2 GPCPolygon::pointAtIndex(int index) const {
    // This also covers a polygon without a contour, whose count is 0, and lastPoint on an empty
    // one, which asks for index -1.
    if (index < 0 || index >= count()) return tern::Vec2();
    const ClipVertex& v = record.contour[0].vertex[index];
    return tern::Vec2(static_cast<float>(v.x), static_cast<float>(v.y));
}

tern::Vec2 GPCPolygon::lastPoint() const { return pointAtIndex(count() - 1); }

void GPCPolygon::addPoint(const tern::Vec2& point) {
    // The bands hold edge indices and a y range of the old contour, so they would give wrong
    // answers after the change.
    bands.clear();
    if (record.contourCount == 0) ClipRecord::appendContour(&record, nullptr, 0, 0);
    ClipRecord::appendVertex(&record.contour[0], {point.x, point.y});
}

void GPCPolygon::insertPoint(const tern::Vec2& point, int index) {
    bands.clear();
    if (record.contourCount == 0) ClipRecord::appendContour(&record, nullptr, 0, 0);
    ClipRecord::insertVertex(&record.contour[0], {point.x, point.y}, index);
}

tern::PointArray* GPCPolygon::toArray() const {
    tern::PointArray* points = tern::PointArray::create(16);
    const int n = count();
    for (int i = 0; i < n; ++i) points->addControlPoint(pointAtIndex(i));
    return points;
}

float GPCPolygon::area() const {
    // The set intersects the contour with itself under the even-odd rule, so a region that the
    // contour covers twice does not add to the area.
    GPCPolygonSet self(this);
    return self.area();
}

void GPCPolygon::fillPolygonWithColor(const tern::Color4F& color, const tern::Vec2& offset) const {
    GPCPolygonSet self(this);
    for (const ClipTriangles::Triangle& t : ClipTriangles::triangles(self.getRecord(), self.getRecord())) {
        // The offset is added after triangulation, so the shape splits into the same triangles
        // wherever it is drawn.
        const tern::Vec2 corners[3] = {t.a + offset, t.b + offset, t.c + offset};
        tern::DrawPrimitives::drawSolidPoly(corners, 3, color);
    }
}

namespace {

// Crossing number with the ray toward smaller x; `inclusive` also counts edges that end on the
// point's own line from below, which makes the bottom edge of a rectangle inside.
// Whether the edge from vertex j to vertex i crosses the ray from the point toward smaller x.
inline bool crosses(const ClipVertexList& list, int i, int j, float x, float y, bool inclusive) {
    // Vertices are narrowed to the point's own precision before comparing. In the exclusive form
    // an edge counts if one end is below y and the other at or above it, so a line through a
    // vertex between a rising pair of edges is counted once. For a square from (0,0) to (10,10),
    // the point (10,5) crosses only the left edge and is inside; (0,5) crosses none, since 0 < 0
    // fails.
    const float xi = static_cast<float>(list.vertex[i].x), yi = static_cast<float>(list.vertex[i].y);
    const float xj = static_cast<float>(list.vertex[j].x), yj = static_cast<float>(list.vertex[j].y);
    const bool counts =
        inclusive ? ((yi <= y && yj >= y) || (yj <= y && yi >= y)) : ((yi < y && yj >= y) || (yj < y && yi >= y));
    if (!counts) return false;
    // A horizontal edge on the point's line (inclusive test only) gives 0/0: never a crossing.
    const float xc = xi + (y - yi) / (yj - yi) * (xj - xi);
    return xc < x;
}

bool crossingTest(const ClipVertexList& list, const tern::Vec2& point, bool inclusive) {
    const int n = list.count;
    if (n == 0) return false;
    bool inside = false;
    // Starting j at the last vertex brings in the closing edge.
    for (int i = 0, j = n - 1; i < n; j = i++)
        if (crosses(list, i, j, point.x, point.y, inclusive)) inside = !inside;
    return inside;
}

}  // namespace

bool GPCPolygon::containtPosition(const tern::Vec2& point) const {
    if (record.contourCount == 0) return false;
    if (bands.empty()) return crossingTest(record.contour[0], point, false);
    // Only edges whose span of y holds the point's y can count; the parity does not depend on
    // the order in which they are read.
    const QueryBands& q = bands.front();
    const ClipVertexList& list = record.contour[0];
    const int b = q.band(point.y);
    if (b < 0) return false;
    bool inside = false;
    for (int k = q.start[b]; k < q.start[b + 1]; ++k) {
        const int i = q.edges[k];
        // Edge i ends at vertex i and starts at the one before it, the same numbering that
        // prepareForManyQueries stores.
        if (crosses(list, i, i > 0 ? i - 1 : list.count - 1, point.x, point.y, false)) inside = !inside;
    }
    return inside;
}

// Maps y to a band index, or -1 when no edge can match. start has one closing entry beyond the
// bands, so the last band is size - 2. A y above the contour gets the last band, where the
// crossing test itself rejects it.
int GPCPolygon::QueryBands::band(float y) const {
    const double at = (static_cast<double>(y) - low) * scale;
    const int last = static_cast<int>(start.size()) - 2;
    // Not a number, or beyond every edge: no edge can count.
    if (!(at >= 0.0) || at > last + 1.0) return at == at && at >= 0.0 ? last : -1;
    return std::min(static_cast<int>(at), last);
}

void GPCPolygon::prepareForManyQueries() {
    // Cleared first, so that each early return leaves the plain crossing test in use.
    bands.clear();
    if (record.contourCount == 0 || record.contour[0].count < 3) return;
    const ClipVertexList& list = record.contour[0];
    const int n = list.count;
    float lo = INFINITY, hi = -INFINITY;
    for (int i = 0; i < n; ++i) {
        const float y = static_cast<float>(list.vertex[i].y);
        if (!std::isfinite(y)) return;  // broken contours keep the plain test
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    QueryBands q;
    // The highest y lands in a band of its own, so there are count + 1 bands and start needs count
    // + 2 entries. With four vertices and y from 0 to 10, count is 2 and scale 0.2: y 5 falls in
    // band 1 and y 10 in band 2.
    const int count = std::max(1, n / 2);
    q.low = lo;
    q.scale = hi > lo ? count / (static_cast<double>(hi) - lo) : 0.0;
    q.start.assign(count + 2, 0);
    // Edge i runs from vertex i - 1 to vertex i, as the plain test reads them; it goes into every
    // band its span of y touches (the band function is monotonic, so the point's band is among them).
    auto span = [&](int i, int& first, int& last) {
        const int j = i > 0 ? i - 1 : n - 1;
        const float a = static_cast<float>(list.vertex[i].y), b = static_cast<float>(list.vertex[j].y);
        first = std::max(0, q.band(std::min(a, b)));
        last = std::max(0, q.band(std::max(a, b)));
    };
    // First pass of a counting sort: each band's size is stored one slot later, so that the
    // running sum below turns start[b] into the beginning of band b and start[b + 1] into its end.
    for (int i = 0; i < n; ++i) {
        int first, last;
        span(i, first, last);
        for (int b = first; b <= last; ++b) ++q.start[b + 1];
    }
    for (int b = 0; b <= count; ++b) q.start[b + 1] += q.start[b];
    q.edges.resize(q.start[count + 1]);
    // Holds the next free slot of each band, leaving start intact while the second pass places the
    // edges.
    std::vector<int> fill(q.start.begin(), q.start.end() - 1);
    for (int i = 0; i < n; ++i) {
        int first, last;
        span(i, first, last);
        for (int b = first; b <= last; ++b) q.edges[fill[b]++] = i;
    }
    bands.push_back(std::move(q));
}

bool GPCPolygon::containtPositionTigh(const tern::Vec2& point) const {
    return record.contourCount > 0 && crossingTest(record.contour[0], point, true);
}

// Unlike the winding test, this does not round between terms. A null or empty list gives 0.
double GPCPolygon::signedArea(const ClipVertexList* vertices) {
    double sum = 0.0;
    for (int i = 0; vertices != nullptr && i < vertices->count; ++i) {
        const ClipVertex& p = vertices->vertex[i];
        const ClipVertex& q = vertices->vertex[i + 1 < vertices->count ? i + 1 : 0];
        sum += p.x * q.y - q.x * p.y;
    }
    return sum / 2.0;
}

bool GPCPolygon::listContainsPosition(const ClipVertexList* vertices, const tern::Vec2& point) {
    return vertices != nullptr && crossingTest(*vertices, point, false);
}

// Reversing the vertex order flips the sign of both the weighted sums and the area, so it cancels
// in the division. The square from (0,0) to (2,2) has area 4 and cx 24, giving x = 24 / (6 * 4) =
// 1.
tern::Vec2 GPCPolygon::centralPoint() const {
    double a2 = 0.0;
    float cx = 0.f, cy = 0.f;
    const int n = count();
    for (int i = 0; i < n; ++i) {
        const ClipVertex& p0 = record.contour[0].vertex[i];
        const ClipVertex& p1 = record.contour[0].vertex[i + 1 < n ? i + 1 : 0];
        const double a = p0.x * p1.y - p1.x * p0.y;
        a2 += a;
        cx = static_cast<float>(cx + (p0.x + p1.x) * a);
        cy = static_cast<float>(cy + (p0.y + p1.y) * a);
    }
    const double area = a2 * 0.5;
    return tern::Vec2(static_cast<float>(cx / (6.0 * area)), static_cast<float>(cy / (6.0 * area)));
}

tern::Vec2 GPCPolygon::calculateRemovalDirectionFromPoint(const tern::Vec2& point) const {
    const tern::Vec2 d = centralPoint() - point;
    const float theta = std::atan2(d.y, d.x) * 57.29578f;
    // Turning by 90 degrees makes the four quadrants plain ranges within -90..270, with left as
    // the remainder. A centroid straight to the right of the point has theta 0 and a 90, so the
    // piece goes to (60, 0).
    const float a = theta + 90.f;
    if (a >= -45.f && a <= 45.f) return tern::Vec2(0.f, -60.f);
    if (a > 45.f && a <= 135.f) return tern::Vec2(60.f, 0.f);
    if (a > 135.f && a <= 225.f) return tern::Vec2(0.f, 60.f);
    return tern::Vec2(-60.f, 0.f);
}

float GPCPolygon::distancePointToSegment(const tern::Vec2& p, const tern::Vec2& a, const tern::Vec2& b) {
    const tern::Vec2 ab = b - a;
    const float t = (p - a).dot(ab) / ab.lengthSquared();
    tern::Vec2 q;
    // Equal ends are tested first because t is then 0/0. Otherwise t is the projection along the
    // segment: for p (3,4), a (0,0) and b (10,0) it is 0.3, so q is (3,0) and the distance 4.
    if (a == b || t < 0.f)
        q = a;
    else if (t > 1.f)
        q = b;
    else
        q = a + ab * t;
    const tern::Vec2 pq = p - q;
    return static_cast<float>(std::sqrt(static_cast<double>(pq.lengthSquared())));
}

float GPCPolygon::mindistanceToSegment(const cpShape* segment) const {
    float best = 1000.f;
    if (segment == nullptr) return best;
    const cpVect a = cpSegmentShapeGetA(segment);
    const cpVect b = cpSegmentShapeGetB(segment);
    // Only the midpoint is measured, not the whole segment. Chipmunk returns the ends in the
    // body's own coordinates, so the contour must be in the same space.
    const tern::Vec2 mid(static_cast<float>((a.x + b.x) / 2.0), static_cast<float>((a.y + b.y) / 2.0));
    const int n = count();
    for (int i = 0; i < n; ++i) {
        const float d = distancePointToSegment(mid, pointAtIndex(i), pointAtIndex(i + 1 < n ? i + 1 : 0));
        // Zero is the edge the segment itself lies on, never the nearest other edge.
        if (d > 0.f && d < best) best = d;
    }
    return best;
}
