/*
 * Keeps a touch's first, previous and latest locations; each move shifts latest into previous, so
 * getDelta covers one step.
 */
#include "input/Touch.h"

namespace tern {

Touch* Touch::create(int id, const Vec2& location) { return createAutoreleased<Touch>(id, location); }

bool Touch::init(int id, const Vec2& location) {
    id_ = id;
    location_ = previous_ = start_ = location;
    return true;
}

void Touch::setLocation(const Vec2& location) {
    previous_ = location_;
    location_ = location;
}

}  // namespace tern
