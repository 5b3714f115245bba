// One finger (or the mouse) on the screen; locations in design units, origin bottom left.
#pragma once
#include "core/Ref.h"
#include "core/Types.h"

namespace tern {

class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location);
    bool init(int id, const Vec2& location);
    int getID() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    /// Window coordinates in design units with y down (origin top left), for the visible
    /// height the dispatcher gave with the latest location.
    Vec2 getLocationInView() const { return Vec2(location_.x, viewHeight_ - location_.y); }
    Vec2 getDelta() const { return location_ - previous_; }
    void setLocation(const Vec2& location);
    void setViewHeight(float height) { viewHeight_ = height; }

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
    float viewHeight_ = 0.f;
};

}  // namespace tern
