/*
 * Builds the touch listener through createAutoreleased, which reaches the private constructor as a
 * friend.
 */
#include "input/EventListenerTouchOneByOne.h"

namespace tern {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createAutoreleased<EventListenerTouchOneByOne>();
}

}  // namespace tern
