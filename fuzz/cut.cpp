// The cut pipeline on any input: a field (the level's rectangle, changed by a random polygon)
// and a band of 1 to 1000 legs, with NaN and infinity allowed anywhere, through difference,
// area, triangulation, the pieces, the fill's ear clipping and the playfield's own cut. Nothing
// may crash, and no coordinate that is not finite may come out of the clipping.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "PRKit/PRTesselTriangulator.h"
#include "PRKit/Triangulate.h"
#include "field/FieldModel.h"
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"

namespace {

float coordinate(FuzzedDataProvider& in, float low, float high) {
    switch (in.ConsumeIntegralInRange<int>(0, 15)) {
        case 0:
            return std::numeric_limits<float>::quiet_NaN();
        case 1:
            return std::numeric_limits<float>::infinity();
        case 2:
            return -std::numeric_limits<float>::infinity();
        case 3:
            return in.ConsumeFloatingPoint<float>();
        case 4:
            return static_cast<float>(in.ConsumeIntegralInRange<int>(static_cast<int>(low), static_cast<int>(high)));
        default:
            return in.ConsumeFloatingPointInRange<float>(low, high);
    }
}

tern::Vec2 point(FuzzedDataProvider& in) { return tern::Vec2(coordinate(in, -50, 700), coordinate(in, -50, 1200)); }

void requireFinite(const GPCPolygonSet& set) {
    const ClipPolygon* record = set.getRecord();
    for (int c = 0; c < record->contourCount; ++c) {
        const ClipVertexList& contour = record->contour[c];
        for (int v = 0; v < contour.count; ++v) {
            if (!std::isfinite(contour.vertex[v].x) || !std::isfinite(contour.vertex[v].y)) std::abort();
        }
    }
}

GPCPolygon* rectangle(float x0, float y0, float x1, float y1) {
    tern::PointArray* corners = tern::PointArray::create(4);
    corners->addControlPoint(tern::Vec2(x0, y1));
    corners->addControlPoint(tern::Vec2(x1, y1));
    corners->addControlPoint(tern::Vec2(x1, y0));
    corners->addControlPoint(tern::Vec2(x0, y0));
    return new GPCPolygon(corners);
}

void run(FuzzedDataProvider& in) {
    // The field: the level's rectangle, then a polygon added or taken away.
    std::unique_ptr<GPCPolygon> frame(rectangle(32, 32, 608, 1104));
    std::unique_ptr<GPCPolygonSet> field(new GPCPolygonSet(frame.get()));
    if (in.ConsumeBool()) {
        tern::PointArray* points = tern::PointArray::create(8);
        const int n = in.ConsumeIntegralInRange(3, 16);
        for (int i = 0; i < n; ++i) points->addControlPoint(point(in));
        const GPCPolygon extra(points);
        field.reset(in.ConsumeBool() ? field->differenceWithPolygon(&extra) : field->unionWithPolygon(&extra));
    }

    // The band: legs from point to point, each as wide as the input says.
    const int legs = in.ConsumeIntegralInRange(1, 1000);
    GPCPolygonSet band;
    tern::Vec2 from = point(in);
    for (int i = 0; i < legs && in.remaining_bytes() > 0; ++i) {
        const tern::Vec2 to = in.ConsumeBool() ? point(in) : from;
        const float width = coordinate(in, 0, 40);
        const GPCPolygon leg(FieldModel::bandCorners(from, to, width));
        band.addPolygon(&leg);
        from = to;
        if (i % 16 == 15) tern::AutoreleasePool::getInstance()->clear();
    }

    const std::unique_ptr<GPCPolygonSet> joined(band.unionWithPolygonSet(&band));
    const std::unique_ptr<GPCPolygonSet> left(field->differenceWithPolygonSet(joined.get()));
    requireFinite(*joined);
    requireFinite(*left);
    volatile float area = left->area() + field->area() + joined->area();
    (void)area;
    left->triangulateWithMask(field.get());
    left->triangulateStripWithMask(joined.get());

    PRTesselTriangulator fill;
    for (int i = 0; i < left->count(); ++i) {
        const std::unique_ptr<GPCPolygon> piece(left->polygonAtIndex(i));
        piece->centralPoint();
        piece->calculateRemovalDirectionFromPoint(from);
        piece->containtPosition(from);
        const std::vector<Vector2d> vertices = FieldModel::toVertices(piece->toArray());
        fill.triangulateVertices(vertices);
        Vector2dVector triangles;
        Triangulate::Process(vertices, triangles);
    }

    // The playfield's own cut, with a ball somewhere as the holder.
    tern::Array* holders = tern::Array::create();
    tern::Node* ball = tern::Node::create();
    ball->setPosition(point(in));
    holders->addObject(ball);
    GPCPolygonSet removed;
    tern::Color4F fade(0, 0, 0, 1);
    FieldModel::cutBand(field.get(), joined.get(), holders, &removed, &fade, tern::Vec2(0, -60));
    requireFinite(*field);
    requireFinite(removed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::setUpFiles();
    FuzzedDataProvider in(data, size);
    run(in);
    tern::AutoreleasePool::getInstance()->clear();
    return 0;
}
