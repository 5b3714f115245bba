// A full-screen node that can receive the back key and carries overridable touch handlers.
#pragma once
#include "input/KeyCode.h"
#include "scene/Node.h"

namespace tern {

class Event;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    ~Layer() override;

    /// Turns key delivery on (onKeyPressed / onKeyReleased) while the layer is running.
    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keyboardListener_ != nullptr; }
    virtual void onKeyPressed(KeyCode code, Event* event);
    virtual void onKeyReleased(KeyCode code, Event* event);
    /// Mouse-wheel steps (positive away from the player), while keys are enabled.
    virtual void onScroll(float steps, Event* event);

    /// Default touch handlers; a layer binds them to its own listener when it wants touches.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

protected:
    Layer();
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    /// Sends touches to this layer's own handlers through a listener at scene-graph priority,
    /// from onEnter until stopListeningToTouches (from onExit); swallowing as asked.
    void listenToTouches(bool swallow);
    void stopListeningToTouches();
    EventListenerKeyboard* keyboardListener_ = nullptr;
    EventListenerTouchOneByOne* touchListener_ = nullptr;
};

}  // namespace tern
