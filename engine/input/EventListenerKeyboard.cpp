/*
 * Builds the keyboard listener through createAutoreleased, a friend because the constructor is
 * private.
 */
#include "input/EventListenerKeyboard.h"

namespace tern {

EventListenerKeyboard* EventListenerKeyboard::create() { return createAutoreleased<EventListenerKeyboard>(); }

}  // namespace tern
