// A union of rectangles grown one rectangle at a time in storage of its own: the band of a cut
// being laid. Once the storage has grown to a band's size, adding a rectangle allocates nothing.
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/ClipLibrary.h"

class BandBuilder {
public:
    BandBuilder();
    BandBuilder(const BandBuilder&) = delete;
    BandBuilder& operator=(const BandBuilder&) = delete;

    void clear();
    /// Unites the quadrilateral with these corners, listed around it in either direction.
    void add(const ClipVertex corners[4]);
    /// The band as a record (simple contours, outer ones first); valid until the next change.
    const ClipPolygon* record() const { return &band; }

private:
    void assign(const ClipPolygon& from);

    std::vector<ClipVertex> vertices;
    std::vector<ClipVertexList> contours;
    std::vector<int32_t> holes;
    ClipPolygon band;
};
