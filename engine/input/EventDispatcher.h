// Delivers touches and keys to listeners. Scene-graph listeners are called top-most node first
// (the reverse of drawing order), before fixed-priority ones; only listeners of running,
// visible-chain nodes are called.
#pragma once
#include <functional>
#include <unordered_map>
#include <vector>

#include "core/Types.h"
#include "input/KeyCode.h"

namespace tern {

class EventListener;
class Node;
class Touch;

class EventDispatcher {
public:
    ~EventDispatcher();
    /// Retains the listener; it is removed when the node is cleaned up or destroyed.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    /// Fingers held down at once: more than any touch screen reports. A touch that begins while
    /// this many are down is ignored to its end (with one log line), whether it comes from the
    /// device or from a recording.
    static constexpr size_t MAX_ACTIVE_TOUCHES = 32;

    /// Touch input in design units; id tells fingers apart (the mouse is 0).
    void dispatchTouchBegan(int id, const Vec2& location);
    void dispatchTouchMoved(int id, const Vec2& location);
    void dispatchTouchEnded(int id, const Vec2& location);
    void dispatchTouchCancelled(int id, const Vec2& location);
    void dispatchKey(KeyCode code, bool pressed);
    /// Mouse-wheel steps, to the keyboard listeners' onScroll.
    void dispatchScroll(float steps);

    size_t listenerCount() const { return listeners_.size(); }

    /// Whether the player is finding their way by keys: set after a press of a key that moves or
    /// acts (arrows, W A S D, Tab, Enter, Space; a gamepad arrives as these), cleared by the next
    /// touch or click. A keyboard focus is drawn only while it holds, so a player who only
    /// touches never sees one.
    bool isKeyNavigating() const { return keyNavigating_; }
    /// Back to a player who has not pressed a key yet (a fresh run, in tests).
    void forgetKeyNavigation() { keyNavigating_ = false; }
    /// The keys that set it.
    static bool isNavigationKey(KeyCode code);

    /// What only the loop that owns the dispatcher knows, asked as input arrives: the node whose
    /// drawing order ranks scene-graph listeners (the running scene; none: only fixed-priority
    /// listeners hear input), and the height of the visible area, which turns touch locations
    /// into y-down window coordinates (Touch::getLocationInView).
    void setDrawingRoot(std::function<const Node*()> root) { drawingRoot_ = std::move(root); }
    void setVisibleHeight(std::function<float()> height) { visibleHeight_ = std::move(height); }

private:
    std::vector<EventListener*> sortedListeners(int type) const;
    float visibleHeight() const { return visibleHeight_ ? visibleHeight_() : 0.f; }
    std::function<const Node*()> drawingRoot_;
    std::function<float()> visibleHeight_;
    std::vector<EventListener*> listeners_;
    std::unordered_map<int, Touch*> activeTouches_;  // by id
    bool warnedTooManyTouches_ = false;
    bool enabled_ = true;
    bool keyNavigating_ = false;
    int dispatching_ = 0;
};

}  // namespace tern
