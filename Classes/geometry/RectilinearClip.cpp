#include "geometry/RectilinearClip.h"

#include <algorithm>
#include <cmath>

#include "geometry/ClipRecord.h"

namespace RectilinearClip {

namespace {

// Beyond this (or not a number) a value is no coordinate of the game; the general clipper
// clamps the same way, so both paths agree on broken input.
constexpr double kLimit = 1.0e9;

double sane(double v) {
    if (!(v == v)) return 0.0;
    if (v > kLimit) return kLimit;
    if (v < -kLimit) return -kLimit;
    return v;
}

struct VerticalEdge {
    double x, y0, y1;  // y0 < y1
    int operand;       // 0 subject, 1 clip
};

struct Edge {
    ClipVertex from, to;
};

// A horizontal edge of the result still open: its line y, where it began, and whether the
// region lies above it (a bottom edge, running east) or below (a top edge, running west).
struct OpenRow {
    double y, startX;
    bool bottom;
};

// An open rectangle of the region's cross-section (one per interval) and where it began.
struct OpenRect {
    double y0, y1, x0;
};

bool before(const ClipVertex& a, const ClipVertex& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }
bool same(const ClipVertex& a, const ClipVertex& b) { return a.x == b.x && a.y == b.y; }

bool apply(ClipOp op, bool a, bool b) {
    switch (op) {
        case ClipOp::Difference:
            return a && !b;
        case ClipOp::Intersection:
            return a && b;
        case ClipOp::Xor:
            return a != b;
        case ClipOp::Union:
            return a || b;
    }
    return false;
}

// Even-odd toggle of y in a sorted list of interval boundaries.
void toggle(std::vector<double>& list, double y) {
    auto it = std::lower_bound(list.begin(), list.end(), y);
    if (it != list.end() && *it == y)
        list.erase(it);
    else
        list.insert(it, y);
}

// Working storage kept between calls, so that a steady caller stops allocating.
struct Workspace {
    std::vector<VerticalEdge> vertical;
    std::vector<double> a, b, region, next;
    std::vector<OpenRow> rows, nextRows;
    std::vector<Edge> edges;
    // Linking.
    std::vector<int> byStart, successor, vertexId, stackPosition, stack;
    std::vector<char> taken, visited;
    std::vector<ClipVertex> cycle;
    std::vector<Loop> loops;
    size_t loopCount = 0;
    // Rectangles.
    std::vector<OpenRect> open, stillOpen;
    // General boundaries.
    std::vector<Edge> raw;
    std::vector<double> cuts;
    std::vector<ClipVertex> byX, byY;
};

Workspace& workspace() {
    static thread_local Workspace w;
    return w;
}

void collectVertical(const ClipPolygon* polygon, int operand, std::vector<VerticalEdge>& out) {
    if (polygon == nullptr) return;
    for (int c = 0; c < polygon->contourCount; ++c) {
        const ClipVertexList& list = polygon->contour[c];
        if (list.count < 3) continue;
        for (int i = 0; i < list.count; ++i) {
            const ClipVertex& p = list.vertex[i];
            const ClipVertex& q = list.vertex[i + 1 < list.count ? i + 1 : 0];
            const double x = sane(p.x), y0 = sane(p.y), y1 = sane(q.y);
            if (y0 == y1) continue;
            out.push_back({x, std::min(y0, y1), std::max(y0, y1), operand});
        }
    }
}

// Walks two sorted lists of interval boundaries together, from the lowest: at each boundary y
// of either, `at(y, inA, inB)` is told whether y is inside each list's intervals from there up.
template <class At>
void walkBoundaries(const std::vector<double>& a, const std::vector<double>& b, At&& at) {
    size_t i = 0, j = 0;
    bool inA = false, inB = false;
    while (i < a.size() || j < b.size()) {
        const double y = i < a.size() && (j >= b.size() || a[i] <= b[j]) ? a[i] : b[j];
        if (i < a.size() && a[i] == y) {
            inA = !inA;
            ++i;
        }
        if (j < b.size() && b[j] == y) {
            inB = !inB;
            ++j;
        }
        at(y, inA, inB);
    }
}

// Boundaries of op(a, b) from the boundaries of a and b.
void combine(ClipOp op, const std::vector<double>& a, const std::vector<double>& b, std::vector<double>& out) {
    out.clear();
    bool inR = false;
    walkBoundaries(a, b, [&](double y, bool inA, bool inB) {
        const bool r = apply(op, inA, inB);
        if (r != inR) {
            out.push_back(y);
            inR = r;
        }
    });
}

// The vertical edges of the result at x, where its cross-section goes from `was` to `now`: run
// south where the region begins (it lies to the east), north where it ends.
void emitVertical(double x, const std::vector<double>& was, const std::vector<double>& now, std::vector<Edge>& out) {
    int runType = 0;  // 0 none, 1 south, 2 north
    double runStart = 0.0;
    walkBoundaries(was, now, [&](double y, bool inWas, bool inNow) {
        const int type = inWas == inNow ? 0 : (inNow ? 1 : 2);
        if (type == runType) return;
        if (runType == 1) out.push_back({{x, y}, {x, runStart}});
        if (runType == 2) out.push_back({{x, runStart}, {x, y}});
        runType = type;
        runStart = y;
    });
}

// Closes the horizontal edges that stop at x and opens the ones that start there.
void updateRows(double x, const std::vector<double>& now, Workspace& w) {
    w.nextRows.clear();
    size_t i = 0;
    for (size_t k = 0; k < now.size(); ++k) {
        const double y = now[k];
        const bool bottom = k % 2 == 0;
        while (i < w.rows.size() && w.rows[i].y < y) {
            const OpenRow& r = w.rows[i++];
            if (r.bottom)
                w.edges.push_back({{r.startX, r.y}, {x, r.y}});
            else
                w.edges.push_back({{x, r.y}, {r.startX, r.y}});
        }
        if (i < w.rows.size() && w.rows[i].y == y && w.rows[i].bottom == bottom) {
            w.nextRows.push_back(w.rows[i++]);
            continue;
        }
        if (i < w.rows.size() && w.rows[i].y == y) {
            const OpenRow& r = w.rows[i++];
            if (r.bottom)
                w.edges.push_back({{r.startX, r.y}, {x, r.y}});
            else
                w.edges.push_back({{x, r.y}, {r.startX, r.y}});
        }
        w.nextRows.push_back({y, x, bottom});
    }
    while (i < w.rows.size()) {
        const OpenRow& r = w.rows[i++];
        if (r.bottom)
            w.edges.push_back({{r.startX, r.y}, {x, r.y}});
        else
            w.edges.push_back({{x, r.y}, {r.startX, r.y}});
    }
    w.rows.swap(w.nextRows);
}

// The sweep from left to right over both operands' vertical edges: at every x where the
// combined region's intervals change, `atChange(x)` sees the region before (w.region) and after
// (w.next); the after becomes the before of the next change.
template <class AtChange>
void sweepRegions(ClipOp op, const ClipPolygon* subject, const ClipPolygon* clipRegion, Workspace& w,
                  AtChange&& atChange) {
    w.vertical.clear();
    w.a.clear();
    w.b.clear();
    w.region.clear();
    collectVertical(subject, 0, w.vertical);
    collectVertical(clipRegion, 1, w.vertical);
    std::sort(w.vertical.begin(), w.vertical.end(),
              [](const VerticalEdge& l, const VerticalEdge& r) { return l.x < r.x; });
    size_t k = 0;
    while (k < w.vertical.size()) {
        const double x = w.vertical[k].x;
        for (; k < w.vertical.size() && w.vertical[k].x == x; ++k) {
            std::vector<double>& list = w.vertical[k].operand == 0 ? w.a : w.b;
            toggle(list, w.vertical[k].y0);
            toggle(list, w.vertical[k].y1);
        }
        combine(op, w.a, w.b, w.next);
        if (w.next == w.region) continue;
        atChange(x);
        w.region.swap(w.next);
    }
}

void sweep(ClipOp op, const ClipPolygon* subject, const ClipPolygon* clipRegion, Workspace& w) {
    w.edges.clear();
    w.rows.clear();
    sweepRegions(op, subject, clipRegion, w, [&w](double x) {
        emitVertical(x, w.region, w.next, w.edges);
        updateRows(x, w.next, w);
    });
}

void sweepRectangles(ClipOp op, const ClipPolygon* subject, const ClipPolygon* clipRegion, Workspace& w,
                     std::vector<Rect>& out) {
    std::vector<OpenRect>& open = w.open;
    std::vector<OpenRect>& still = w.stillOpen;
    open.clear();
    sweepRegions(op, subject, clipRegion, w, [&](double x) {
        // Intervals present before and after stay open; the others close here, and the new
        // ones open here. Both lists are sorted, so one walk matches them.
        still.clear();
        size_t i = 0, j = 0;
        while (i < open.size() || j + 1 < w.next.size()) {
            const bool haveOld = i < open.size(), haveNew = j + 1 < w.next.size();
            if (haveOld && haveNew && open[i].y0 == w.next[j] && open[i].y1 == w.next[j + 1]) {
                still.push_back(open[i]);
                ++i;
                j += 2;
            } else if (haveOld && (!haveNew || open[i].y0 <= w.next[j])) {
                if (x > open[i].x0) out.push_back({open[i].x0, open[i].y0, x, open[i].y1});
                ++i;
            } else {
                still.push_back({w.next[j], w.next[j + 1], x});
                j += 2;
            }
        }
        std::sort(still.begin(), still.end(), [](const OpenRect& l, const OpenRect& r) { return l.y0 < r.y0; });
        open.swap(still);
    });
}

double signedArea(const std::vector<ClipVertex>& v) {
    double sum = 0.0;
    for (size_t i = 0; i < v.size(); ++i) {
        const ClipVertex& p = v[i];
        const ClipVertex& q = v[i + 1 < v.size() ? i + 1 : 0];
        sum += p.x * q.y - q.x * p.y;
    }
    return sum / 2.0;
}

// Straight through or straight back: either way the middle vertex is no corner.
bool collinear(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
    if (a.x == b.x && b.x == c.x) return true;
    if (a.y == b.y && b.y == c.y) return true;
    const long double cross = (static_cast<long double>(b.x) - a.x) * (static_cast<long double>(c.y) - a.y) -
                              (static_cast<long double>(b.y) - a.y) * (static_cast<long double>(c.x) - a.x);
    return cross == 0.0L;
}

void removeCollinear(std::vector<ClipVertex>& v) {
    bool changed = true;
    while (changed && v.size() >= 3) {
        changed = false;
        size_t out = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            const ClipVertex& prev = out > 0 ? v[out - 1] : v.back();
            const ClipVertex& next = v[i + 1 < v.size() ? i + 1 : 0];
            if (same(prev, v[i]) || collinear(prev, v[i], next)) {
                changed = true;
                continue;
            }
            v[out++] = v[i];
        }
        v.resize(out);
    }
}

void addLoop(Workspace& w, const ClipVertex* begin, size_t count) {
    if (w.loopCount == w.loops.size()) w.loops.emplace_back();
    Loop& loop = w.loops[w.loopCount];
    loop.vertices.assign(begin, begin + count);
    removeCollinear(loop.vertices);
    if (loop.vertices.size() < 3) return;
    const double area = signedArea(loop.vertices);
    if (area == 0.0) return;
    loop.hole = area < 0.0;
    ++w.loopCount;
}

// Clockwise angle from the way back along the incoming edge to an outgoing one, in (0, 2pi]:
// the smallest keeps to the piece on the incoming edge's left.
double turn(const Edge& in, const Edge& out) {
    const double back = std::atan2(in.from.y - in.to.y, in.from.x - in.to.x);
    const double angle = std::atan2(out.to.y - out.from.y, out.to.x - out.from.x);
    double d = back - angle;
    while (d <= 0.0) d += 2.0 * M_PI;
    while (d > 2.0 * M_PI) d -= 2.0 * M_PI;
    return d;
}

// Links the directed edges of w.edges into loops.
void link(Workspace& w) {
    const int n = static_cast<int>(w.edges.size());
    w.loopCount = 0;
    w.byStart.resize(n);
    for (int i = 0; i < n; ++i) w.byStart[i] = i;
    std::sort(w.byStart.begin(), w.byStart.end(),
              [&](int l, int r) { return before(w.edges[l].from, w.edges[r].from); });
    // One id per distinct vertex, in the order of the sorted starts.
    w.vertexId.assign(n, 0);
    int vertices = 0;
    for (int k = 0; k < n; ++k) {
        if (k > 0 && !same(w.edges[w.byStart[k]].from, w.edges[w.byStart[k - 1]].from)) ++vertices;
        w.vertexId[w.byStart[k]] = vertices;
    }
    ++vertices;
    w.taken.assign(n, 0);
    w.successor.assign(n, -1);
    for (int e = 0; e < n; ++e) {
        const ClipVertex& end = w.edges[e].to;
        auto first = std::lower_bound(w.byStart.begin(), w.byStart.end(), end,
                                      [&](int i, const ClipVertex& v) { return before(w.edges[i].from, v); });
        int best = -1, candidates = 0;
        for (auto it = first; it != w.byStart.end() && same(w.edges[*it].from, end); ++it)
            if (!w.taken[*it]) {
                ++candidates;
                if (best < 0) best = *it;
            }
        if (candidates > 1) {
            // Pieces meet here: turn so as to stay with the piece on this edge's left.
            double bestTurn = 0.0;
            best = -1;
            for (auto it = first; it != w.byStart.end() && same(w.edges[*it].from, end); ++it) {
                if (w.taken[*it]) continue;
                const double t = turn(w.edges[e], w.edges[*it]);
                if (best < 0 || t < bestTurn) {
                    best = *it;
                    bestTurn = t;
                }
            }
        }
        if (best >= 0) {
            w.successor[e] = best;
            w.taken[best] = 1;
        }
    }
    // Follow the successors; a cycle through one vertex twice is cut into loops there.
    w.visited.assign(n, 0);
    w.stackPosition.assign(vertices, -1);
    for (int start = 0; start < n; ++start) {
        if (w.visited[start]) continue;
        w.cycle.clear();
        w.stack.clear();
        int e = start;
        bool closed = false;
        while (e >= 0 && !w.visited[e]) {
            w.visited[e] = 1;
            const int v = w.vertexId[e];
            if (w.stackPosition[v] >= 0) {
                const int at = w.stackPosition[v];
                addLoop(w, w.cycle.data() + at, w.cycle.size() - at);
                for (size_t k = at; k < w.stack.size(); ++k) w.stackPosition[w.stack[k]] = -1;
                w.cycle.resize(at);
                w.stack.resize(at);
            }
            w.stackPosition[v] = static_cast<int>(w.cycle.size());
            w.stack.push_back(v);
            w.cycle.push_back(w.edges[e].from);
            e = w.successor[e];
            if (e == start) closed = true;
        }
        if (closed) addLoop(w, w.cycle.data(), w.cycle.size());
        for (int v : w.stack) w.stackPosition[v] = -1;
    }
}

void writeLoops(const Workspace& w, ClipPolygon* result) {
    // Outer contours first, each followed by nothing else: holes come after all of them, as the
    // playfield never looks at them and the tessellator reads every contour alike.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < w.loopCount; ++i) {
            const Loop& loop = w.loops[i];
            if (loop.hole != (pass == 1)) continue;
            ClipRecord::appendContour(result, loop.vertices.data(), static_cast<int>(loop.vertices.size()),
                                      loop.hole ? 1 : 0);
        }
    }
}

}  // namespace

bool accepts(const ClipPolygon* polygon) {
    if (polygon == nullptr) return true;
    for (int c = 0; c < polygon->contourCount; ++c) {
        const ClipVertexList& list = polygon->contour[c];
        if (list.count < 3) continue;
        for (int i = 0; i < list.count; ++i) {
            const ClipVertex& p = list.vertex[i];
            const ClipVertex& q = list.vertex[i + 1 < list.count ? i + 1 : 0];
            if (sane(p.x) != sane(q.x) && sane(p.y) != sane(q.y)) return false;
        }
    }
    return true;
}

LoopList loops(ClipOp op, const ClipPolygon* subject, const ClipPolygon* clipRegion) {
    Workspace& w = workspace();
    sweep(op, subject, clipRegion, w);
    link(w);
    return {w.loops.data(), w.loopCount};
}

void clip(ClipOp op, const ClipPolygon* subject, const ClipPolygon* clipRegion, ClipPolygon* result) {
    Workspace& w = workspace();
    sweep(op, subject, clipRegion, w);
    link(w);
    writeLoops(w, result);
}

void rectangles(ClipOp op, const ClipPolygon* subject, const ClipPolygon* clipRegion, std::vector<Rect>& out) {
    sweepRectangles(op, subject, clipRegion, workspace(), out);
}

LoopList simpleLoops(const std::vector<std::vector<ClipVertex>>& boundaries) {
    Workspace& w = workspace();
    w.raw.clear();
    for (const std::vector<ClipVertex>& b : boundaries) {
        for (size_t i = 0; i < b.size(); ++i) {
            const ClipVertex& p = b[i];
            const ClipVertex& q = b[i + 1 < b.size() ? i + 1 : 0];
            if (!same(p, q)) w.raw.push_back({p, q});
        }
    }
    // Cut every horizontal and vertical edge at the vertices lying on it, so that overlapping
    // stretches of opposite edges (a zero-width bridge or spike) become equal pieces, which then
    // cancel. Clipper merges collinear stretches of other slopes itself.
    w.byX.clear();
    w.byY.clear();
    for (const Edge& e : w.raw) {
        w.byX.push_back(e.from);
        w.byY.push_back(e.from);
    }
    std::sort(w.byX.begin(), w.byX.end(), before);
    std::sort(w.byY.begin(), w.byY.end(),
              [](const ClipVertex& l, const ClipVertex& r) { return l.y < r.y || (l.y == r.y && l.x < r.x); });
    w.edges.clear();
    for (const Edge& e : w.raw) {
        w.cuts.clear();
        if (e.from.x == e.to.x) {
            const double lo = std::min(e.from.y, e.to.y), hi = std::max(e.from.y, e.to.y);
            auto it = std::upper_bound(w.byX.begin(), w.byX.end(), ClipVertex{e.from.x, lo}, before);
            for (; it != w.byX.end() && it->x == e.from.x && it->y < hi; ++it)
                if (w.cuts.empty() || w.cuts.back() != it->y) w.cuts.push_back(it->y);
            if (e.from.y > e.to.y) std::reverse(w.cuts.begin(), w.cuts.end());
            ClipVertex from = e.from;
            for (double y : w.cuts) {
                const ClipVertex at = {e.from.x, y};
                w.edges.push_back({from, at});
                from = at;
            }
            w.edges.push_back({from, e.to});
        } else if (e.from.y == e.to.y) {
            const double lo = std::min(e.from.x, e.to.x), hi = std::max(e.from.x, e.to.x);
            auto it = std::upper_bound(
                w.byY.begin(), w.byY.end(), ClipVertex{lo, e.from.y},
                [](const ClipVertex& l, const ClipVertex& r) { return l.y < r.y || (l.y == r.y && l.x < r.x); });
            for (; it != w.byY.end() && it->y == e.from.y && it->x < hi; ++it)
                if (w.cuts.empty() || w.cuts.back() != it->x) w.cuts.push_back(it->x);
            if (e.from.x > e.to.x) std::reverse(w.cuts.begin(), w.cuts.end());
            ClipVertex from = e.from;
            for (double x : w.cuts) {
                const ClipVertex at = {x, e.from.y};
                w.edges.push_back({from, at});
                from = at;
            }
            w.edges.push_back({from, e.to});
        } else {
            w.edges.push_back(e);
        }
    }
    // Cancel pairs of opposite edges.
    std::sort(w.edges.begin(), w.edges.end(), [](const Edge& l, const Edge& r) {
        const ClipVertex& l0 = before(l.from, l.to) ? l.from : l.to;
        const ClipVertex& r0 = before(r.from, r.to) ? r.from : r.to;
        if (!same(l0, r0)) return before(l0, r0);
        const ClipVertex& l1 = before(l.from, l.to) ? l.to : l.from;
        const ClipVertex& r1 = before(r.from, r.to) ? r.to : r.from;
        return before(l1, r1);
    });
    size_t out = 0;
    for (size_t i = 0; i < w.edges.size();) {
        size_t j = i + 1;
        if (j < w.edges.size() && same(w.edges[i].from, w.edges[j].to) && same(w.edges[i].to, w.edges[j].from)) {
            i += 2;
            continue;
        }
        w.edges[out++] = w.edges[i];
        i = j;
    }
    w.edges.resize(out);
    link(w);
    return {w.loops.data(), w.loopCount};
}

}  // namespace RectilinearClip
