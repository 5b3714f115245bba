// A reference-counted list of points, copied by value.
#pragma once
#include <vector>

#include "core/Ref.h"
#include "core/Types.h"

namespace tern {

// Built through create(), which runs init() and autoreleases the result; a holder that outlives
// the frame must retain it.
class PointArray : public Ref {
public:
    static PointArray* create(size_t capacity);
    // Reserves memory only, so count() is still 0 afterwards.
    bool init(size_t capacity) {
        points_.reserve(capacity);
        return true;
    }

    size_t count() const { return points_.size(); }
    void addControlPoint(const Vec2& p) { points_.push_back(p); }
    void insertControlPoint(const Vec2& p, size_t index);
    void replaceControlPoint(const Vec2& p, size_t index);
    void removeControlPointAtIndex(size_t index);
    void removeAll() { points_.clear(); }
    /// (0, 0) for an index outside the list.
    Vec2 getControlPointAtIndex(size_t index) const { return index < points_.size() ? points_[index] : Vec2(); }
    // Refers to the live list, so later edits show through it and may invalidate iterators taken
    // from it.
    const std::vector<Vec2>& getControlPoints() const { return points_; }
    PointArray* clone() const;

private:
    std::vector<Vec2> points_;
};

}  // namespace tern
