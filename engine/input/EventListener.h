// Base of the touch and key listeners: enabled flag and the node it is attached to.
#pragma once
#include "core/Ref.h"

namespace tern {

class Node;

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD };
    Type getType() const { return type_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    /// The node whose place in the scene graph sets the priority (null for fixed priority).
    Node* getAssociatedNode() const { return node_; }
    void setAssociatedNode(Node* node) { node_ = node; }
    int getFixedPriority() const { return fixedPriority_; }
    void setFixedPriority(int p) { fixedPriority_ = p; }
    bool isRegistered() const { return registered_; }
    void setRegistered(bool r) { registered_ = r; }

protected:
    explicit EventListener(Type type) : type_(type) {}
    Type type_;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    bool enabled_ = true;
    bool registered_ = false;
};

}  // namespace tern
