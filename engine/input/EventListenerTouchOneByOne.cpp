#include "input/EventListenerTouchOneByOne.h"

namespace tern {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    EventListenerTouchOneByOne* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

}  // namespace tern
