#include "ui/MenuItem.h"

namespace tern {

MenuItem::MenuItem() = default;

bool MenuItem::initWithCallback(Callback callback) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // A menu fades its buttons by fading itself; the pictures inside the item must follow.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    callback_ = std::move(callback);
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The call-back may remove this item (a screen rebuilding its list); keep it alive until
    // the call returns, and call a copy so that replacing the call-back is safe too.
    retain();
    Callback callback = callback_;
    callback(this);
    release();
}

void MenuItem::selected() { selected_ = true; }

void MenuItem::unselected() { selected_ = false; }

void MenuItem::setEnabled(bool enabled) { enabled_ = enabled; }

Rect MenuItem::rect() const { return getBoundingBox(); }

}  // namespace tern
