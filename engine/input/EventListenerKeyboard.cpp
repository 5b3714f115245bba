#include "input/EventListenerKeyboard.h"

namespace tern {

EventListenerKeyboard* EventListenerKeyboard::create() {
    EventListenerKeyboard* listener = new EventListenerKeyboard();
    listener->autorelease();
    return listener;
}

}  // namespace tern
