/*
 * Keeps contours in one clipping record and hands that record whole to the library for boolean
 * operations, triangles and area. Points added from outside arrive as 32-bit values and are stored
 * as doubles; point lists handed out are narrowed to 32 bits again. Operations only read this
 * record and write to a new set or array. The set owns the record's arrays and one reference to
 * its removal vector list, and gives up both in its destructor.
 */
#include "geometry/GPCPolygonSet.h"

#include <memory>

#include "core/Array.h"
#include "core/PointArray.h"
#include "geometry/ClipRecord.h"
#include "geometry/ClipTriangles.h"
#include "geometry/GPCPolygon.h"

namespace {

// Held by the set itself, so it never passes through the end-of-frame pool.
tern::PointArray* newRemovalVectors() {
    // The reference that comes with new is the set's own; clearAll and the destructor give it
    // back.
    auto* list = new tern::PointArray();
    list->init(16);
    return list;
}

// Copies through pointAtIndex, so the contour carries 32-bit coordinates; the storage is
// exactly the contour's, taken at once.
void appendPolygonContour(ClipPolygon* record, const GPCPolygon* polygon) {
    const int n = polygon->count();
    // The polygon's stored flag is copied, not worked out again. A polygon without vertices still
    // adds a contour, with count 0.
    ClipRecord::appendContour(record, nullptr, n, polygon->isHole() ? 1 : 0);
    // Taken only after the append, which may have moved the contour array.
    ClipVertexList* list = &record->contour[record->contourCount - 1];
    for (int i = 0; i < n; ++i) {
        const tern::Vec2 p = polygon->pointAtIndex(i);
        list->vertex[i] = {p.x, p.y};
    }
}

// Stands in for a null operand: union, xor and difference then keep this set's region, while
// intersection, and so both triangulations, come out empty.
const ClipPolygon kEmptyRecord = {0, nullptr, nullptr};

}  // namespace

GPCPolygonSet::GPCPolygonSet() : removalVectors(newRemovalVectors()), record{0, nullptr, nullptr} {}

GPCPolygonSet::GPCPolygonSet(const tern::Array* pointLists) : GPCPolygonSet() {
    if (pointLists == nullptr) return;
    for (tern::Ref* object : *pointLists) {
        const auto* points = dynamic_cast<const tern::PointArray*>(object);
        // An entry that is no point list, or an empty one, still becomes a contour with no
        // vertices, so contour i always belongs to array entry i.
        const int n = points != nullptr ? static_cast<int>(points->count()) : 0;
        ClipRecord::appendContour(&record, nullptr, n, 0);
        ClipVertexList* list = &record.contour[record.contourCount - 1];
        for (int i = 0; i < n; ++i) {
            const tern::Vec2& p = points->getControlPoints()[i];
            list->vertex[i] = {p.x, p.y};
        }
    }
    // The zero flags given above are placeholders; the winding can be read only once the vertices
    // are filled in.
    updateHolesFromWindingList();
}

GPCPolygonSet::GPCPolygonSet(const GPCPolygon* polygon) : GPCPolygonSet() { addPolygon(polygon); }

GPCPolygonSet::~GPCPolygonSet() {
    ClipLibrary::releasePolygon(&record);
    removalVectors->release();
}

// Overwrites every flag, including those addPolygon copied from its polygons. Clipping ignores the
// flags, so its results do not change.
void GPCPolygonSet::updateHolesFromWindingList() {
    for (int c = 0; c < record.contourCount; ++c)
        record.hole[c] = GPCPolygon::isHoleFromWindingList(&record.contour[c]) ? 1 : 0;
}

// No removal vector is added with the contour; a caller that pairs the two by index has to add
// them in the same order.
void GPCPolygonSet::addPolygon(const GPCPolygon* polygon) {
    if (polygon != nullptr) appendPolygonContour(&record, polygon);
}

int GPCPolygonSet::count() const { return record.contourCount; }

// The copy works out its hole flag from the winding, so it can differ from the flag stored in this
// record.
GPCPolygon* GPCPolygonSet::polygonAtIndex(int index) const {
    if (index < 0 || index >= record.contourCount) return nullptr;
    return new GPCPolygon(&record.contour[index]);
}

bool GPCPolygonSet::contourContainsPosition(int index, const tern::Vec2& point) const {
    if (index < 0 || index >= record.contourCount) return false;
    return GPCPolygon::listContainsPosition(&record.contour[index], point);
}

tern::Array* GPCPolygonSet::toArray() const {
    tern::Array* lists = tern::Array::createWithCapacity(record.contourCount);
    for (int c = 0; c < record.contourCount; ++c) {
        const ClipVertexList& contour = record.contour[c];
        // Positions in the array can therefore fall behind contour indices: contours of 4, 0 and 3
        // vertices give two lists, the second from contour 2.
        if (contour.count == 0) continue;
        tern::PointArray* points = tern::PointArray::create(contour.count);
        for (int i = 0; i < contour.count; ++i)
            points->addControlPoint(
                tern::Vec2(static_cast<float>(contour.vertex[i].x), static_cast<float>(contour.vertex[i].y)));
        lists->addObject(points);
    }
    return lists;
}

// The new set's record is still empty, as the library requires of its result. This set is always
// the subject, which matters for difference: it yields this minus other. Removal vectors are not
// carried over to the result.
GPCPolygonSet* GPCPolygonSet::booleanWith(ClipOp op, const ClipPolygon* other) const {
    auto* result = new GPCPolygonSet();
    ClipLibrary::clip(op, &record, other != nullptr ? other : &kEmptyRecord, &result->record);
    return result;
}

GPCPolygonSet* GPCPolygonSet::unionWithPolygon(const GPCPolygon* other) const {
    return booleanWith(ClipOp::Union, other != nullptr ? other->getRecord() : nullptr);
}

GPCPolygonSet* GPCPolygonSet::unionWithPolygonSet(const GPCPolygonSet* other) const {
    return booleanWith(ClipOp::Union, other != nullptr ? other->getRecord() : nullptr);
}

GPCPolygonSet* GPCPolygonSet::intersectWithPolygon(const GPCPolygon* other) const {
    return booleanWith(ClipOp::Intersection, other != nullptr ? other->getRecord() : nullptr);
}

GPCPolygonSet* GPCPolygonSet::intersectWithPolygonSet(const GPCPolygonSet* other) const {
    return booleanWith(ClipOp::Intersection, other != nullptr ? other->getRecord() : nullptr);
}

GPCPolygonSet* GPCPolygonSet::differenceWithPolygon(const GPCPolygon* other) const {
    return booleanWith(ClipOp::Difference, other != nullptr ? other->getRecord() : nullptr);
}

GPCPolygonSet* GPCPolygonSet::differenceWithPolygonSet(const GPCPolygonSet* other) const {
    return booleanWith(ClipOp::Difference, other != nullptr ? other->getRecord() : nullptr);
}

GPCPolygonSet* GPCPolygonSet::xorWithPolygon(const GPCPolygon* other) const {
    return booleanWith(ClipOp::Xor, other != nullptr ? other->getRecord() : nullptr);
}

GPCPolygonSet* GPCPolygonSet::xorWithPolygonSet(const GPCPolygonSet* other) const {
    return booleanWith(ClipOp::Xor, other != nullptr ? other->getRecord() : nullptr);
}

// Each list is a separate triangle. If both records have only horizontal and vertical edges, every
// rectangle of the overlap gives two lists; otherwise each run of three consecutive strip vertices
// gives one.
tern::Array* GPCPolygonSet::triangulateWithMask(const GPCPolygonSet* mask) const {
    const std::vector<ClipTriangles::Triangle> triangles =
        ClipTriangles::triangles(&record, mask != nullptr ? mask->getRecord() : &kEmptyRecord);
    tern::Array* lists = tern::Array::createWithCapacity(triangles.size());
    for (const ClipTriangles::Triangle& t : triangles) {
        tern::PointArray* points = tern::PointArray::create(3);
        points->addControlPoint(t.a);
        points->addControlPoint(t.b);
        points->addControlPoint(t.c);
        lists->addObject(points);
    }
    return lists;
}

tern::Array* GPCPolygonSet::triangulateStripWithMask(const GPCPolygonSet* mask) const {
    ClipStrips strips = {0, nullptr};
    ClipLibrary::stripClip(ClipOp::Intersection, &record, mask != nullptr ? mask->getRecord() : &kEmptyRecord, &strips);
    tern::Array* lists = tern::Array::createWithCapacity(strips.stripCount);
    for (int s = 0; s < strips.stripCount; ++s) {
        const ClipVertexList& strip = strips.strip[s];
        if (strip.count == 0) continue;
        tern::PointArray* points = tern::PointArray::create(strip.count);
        for (int i = 0; i < strip.count; ++i)
            points->addControlPoint(
                tern::Vec2(static_cast<float>(strip.vertex[i].x), static_cast<float>(strip.vertex[i].y)));
        lists->addObject(points);
    }
    // The points were copied into the lists, so the strips can be freed before returning.
    ClipLibrary::releaseStrips(&strips);
    return lists;
}

// A 10 by 10 contour with a 4 by 4 contour inside it measures 100 - 16 = 84, whatever their flags,
// because of the even-odd rule. Truncation works per triangle: a square of side 0.5 splits into
// two triangles of doubled area 0.25, each cut to 0, so it measures 0.
float GPCPolygonSet::area() const {
    // Measured over the self-intersection, so hole contours take their area away.
    return ClipTriangles::truncatedArea(ClipTriangles::triangles(&record, &record));
}

void GPCPolygonSet::clearAll() {
    ClipLibrary::releasePolygon(&record);
    removalVectors->release();
    // The list is replaced rather than emptied, so a pointer from an earlier getRemovalVectors no
    // longer refers to this set's list.
    removalVectors = newRemovalVectors();
}

void GPCPolygonSet::addRemovalVector(const tern::Vec2& vector) { removalVectors->addControlPoint(vector); }

tern::Vec2 GPCPolygonSet::removalVectorAtIndex(int index) const {
    // Checked before the cast, which would turn -1 into a huge unsigned index.
    if (index < 0) return tern::Vec2();
    return removalVectors->getControlPointAtIndex(static_cast<size_t>(index));
}

float GPCPolygonSet::mindistanceToSegment(const cpShape* segment) const {
    // Both the cap and the answer for a set without contours.
    float best = 1000.f;
    for (int c = 0; c < record.contourCount; ++c) {
        // polygonAtIndex returns a new polygon that the caller must delete; the unique_ptr does so
        // on each pass.
        const std::unique_ptr<GPCPolygon> polygon(polygonAtIndex(c));
        const float d = polygon->mindistanceToSegment(segment);
        if (d < best) best = d;
    }
    return best;
}
