#include "input/Touch.h"

#include "base/Director.h"

namespace tern {

Touch* Touch::create(int id, const Vec2& location) { return createAutoreleased<Touch>(id, location); }

bool Touch::init(int id, const Vec2& location) {
    id_ = id;
    location_ = previous_ = start_ = location;
    return true;
}

Vec2 Touch::getLocationInView() const {
    return Vec2(location_.x, Director::getInstance()->getVisibleSize().height - location_.y);
}

void Touch::setLocation(const Vec2& location) {
    previous_ = location_;
    location_ = location;
}

}  // namespace tern
