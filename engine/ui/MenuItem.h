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
    /// Where the keyboard focus ring is drawn, when the picture's shape is not its box: the
    /// shape's outline (in the item's own coordinates) and its corner radius. The ring then
    /// lies over that outline's edge, inside the box. Unset, the ring goes round the box.
    void setFocusOutline(const Rect& outline, float cornerRadius) {
        focusOutline_ = outline;
        focusCorner_ = cornerRadius;
    }
    bool hasFocusOutline() const { return focusOutline_.size.width > 0 && focusOutline_.size.height > 0; }
    const Rect& getFocusOutline() const { return focusOutline_; }
    float getFocusCorner() const { return focusCorner_; }

protected:
    MenuItem();
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
    Rect focusOutline_;
    float focusCorner_ = 0.f;
};

}  // namespace tern
