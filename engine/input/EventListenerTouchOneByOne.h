// A single-touch listener: onTouchBegan returning true claims the touch, and the claiming
// listener alone gets its moves, end or cancel. With swallowing, a claimed touch goes no lower.
#pragma once
#include <functional>
#include <vector>

#include "input/EventListener.h"

namespace tern {

class Event;
class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    bool init() { return true; }
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    /// Touches this listener has claimed and not yet seen end.
    std::vector<Touch*> claimedTouches;

private:
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    bool swallow_ = false;
};

}  // namespace tern
