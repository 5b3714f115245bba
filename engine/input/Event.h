// What a listener receives besides the touch or key: the event's kind and whether a listener
// stopped it.
#pragma once
#include "input/KeyCode.h"

namespace tern {

class Node;

class Event {
public:
    enum class Type { TOUCH, KEYBOARD };
    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;
    Type getType() const { return type_; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    /// The node of the listener being called.
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* node) { currentTarget_ = node; }

private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

class EventTouch : public Event {
public:
    enum class Phase { BEGAN, MOVED, ENDED, CANCELLED };
    explicit EventTouch(Phase phase) : Event(Type::TOUCH), phase_(phase) {}
    Phase getPhase() const { return phase_; }

private:
    Phase phase_;
};

class EventKeyboard : public Event {
public:
    EventKeyboard(KeyCode code, bool pressed) : Event(Type::KEYBOARD), code_(code), pressed_(pressed) {}
    KeyCode getKeyCode() const { return code_; }
    bool isPressed() const { return pressed_; }

private:
    KeyCode code_;
    bool pressed_;
};

}  // namespace tern
