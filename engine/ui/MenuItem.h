// A tappable item of a menu that calls back with itself as the sender.
#pragma once
#include <functional>

#include "scene/Node.h"

namespace tern {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    bool initWithCallback(Callback callback);
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    /// The hit box in the parent's (the menu's) coordinates.
    Rect rect() const;

protected:
    MenuItem();
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

}  // namespace tern
