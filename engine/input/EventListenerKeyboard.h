// Key presses and releases, and the mouse wheel's steps (positive away from the player).
#pragma once
#include <functional>

#include "input/EventListener.h"
#include "input/KeyCode.h"

namespace tern {

class Event;

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    bool init() { return true; }
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
    std::function<void(float steps, Event*)> onScroll;

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
};

}  // namespace tern
