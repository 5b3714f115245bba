/*
 * Grows the band of a cut by uniting it with one quadrilateral at a time. While the band and the
 * new leg both have only horizontal and vertical edges, the sweep computes the union and its loops
 * are copied into the three vectors; otherwise the general clipper does it and assign() copies its
 * result. The record handed out points into those vectors, so each change sizes them first and
 * sets the pointers afterwards.
 */
#include "geometry/BandBuilder.h"

#include "geometry/RectilinearClip.h"

BandBuilder::BandBuilder() : band{0, nullptr, nullptr} {
    // Room for a long cut from the start, so that laying one allocates nothing.
    vertices.reserve(1024);
    contours.reserve(32);
    holes.reserve(32);
}

// Clearing the vectors keeps their capacity for the next band. The record is reset too, as its
// pointers would otherwise lead to contours that are gone.
void BandBuilder::clear() {
    vertices.clear();
    contours.clear();
    holes.clear();
    band = {0, nullptr, nullptr};
}

void BandBuilder::add(const ClipVertex corners[4]) {
    ClipVertex quad[4] = {corners[0], corners[1], corners[2], corners[3]};
    ClipVertexList list = {4, quad};
    int32_t hole = 0;
    const ClipPolygon leg = {1, &hole, &list};
    // Both sides must pass: once the band holds a slanted edge, even a straight leg goes to the
    // general clipper.
    if (RectilinearClip::accepts(&band) && RectilinearClip::accepts(&leg)) {
        // The loops live in the sweep's own storage, apart from ours, until its next call.
        size_t total = 0, count = 0;
        // The sweep reads the band from our vectors, so they may be resized only after it returns.
        const RectilinearClip::LoopList loops = RectilinearClip::loops(ClipOp::Union, &band, &leg);
        for (const RectilinearClip::Loop& loop : loops) total += loop.vertices.size();
        vertices.resize(total);
        contours.resize(loops.size());
        holes.resize(loops.size());
        size_t at = 0;
        // Outer contours first, as every clip result lists them.
        for (int pass = 0; pass < 2; ++pass)
            for (const RectilinearClip::Loop& loop : loops) {
                // The first pass takes the outer loops and the second the holes.
                if (loop.hole != (pass == 1)) continue;
                for (size_t i = 0; i < loop.vertices.size(); ++i) vertices[at + i] = loop.vertices[i];
                contours[count] = {static_cast<int32_t>(loop.vertices.size()), nullptr};
                holes[count] = loop.hole ? 1 : 0;
                at += loop.vertices.size();
                ++count;
            }
        at = 0;
        // The vertices lie end to end in contour order, so a running sum finds each start:
        // contours of 8 and 4 vertices begin at 0 and 8.
        for (ClipVertexList& c : contours) {
            c.vertex = vertices.data() + at;
            at += static_cast<size_t>(c.count);
        }
        band = {static_cast<int32_t>(count), holes.data(), contours.data()};
        return;
    }
    // A slanted leg, which the playfield never lays: the general clipper, with its allocations.
    ClipPolygon united = {0, nullptr, nullptr};
    // The union goes into a record of its own, because assign() overwrites the storage that the
    // band being read points to.
    ClipLibrary::clip(ClipOp::Union, &band, &leg, &united);
    assign(united);
    ClipLibrary::releasePolygon(&united);
}

// `from` must not point into this builder's vectors, since they are resized before it is read.
// Sizing them in full up front also keeps the vertex pointers stored in the loop valid.
void BandBuilder::assign(const ClipPolygon& from) {
    size_t total = 0;
    for (int c = 0; c < from.contourCount; ++c) total += static_cast<size_t>(from.contour[c].count);
    vertices.resize(total);
    contours.resize(static_cast<size_t>(from.contourCount));
    holes.resize(static_cast<size_t>(from.contourCount));
    size_t at = 0;
    for (int c = 0; c < from.contourCount; ++c) {
        const ClipVertexList& source = from.contour[c];
        for (int i = 0; i < source.count; ++i) vertices[at + static_cast<size_t>(i)] = source.vertex[i];
        contours[static_cast<size_t>(c)] = {source.count, vertices.data() + at};
        holes[static_cast<size_t>(c)] = from.hole[c];
        at += static_cast<size_t>(source.count);
    }
    band = {from.contourCount, holes.data(), contours.data()};
}
