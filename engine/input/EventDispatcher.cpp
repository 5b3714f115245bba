/*
 * Routes touches, key presses and scroll steps to registered listeners. Registering a listener
 * retains it, and each dispatch sorts the eligible listeners afresh into a retained snapshot, so
 * handlers may add or remove listeners while it runs. A beginning touch is stored by finger id,
 * and a listener whose onTouchBegan returns true claims it; moves, ends and cancels then go to
 * claimers only. Keys and scrolls have no claims and pass down the keyboard listeners until one
 * stops the event.
 */
#include "input/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "core/Log.h"
#include "input/Event.h"
#include "input/EventListener.h"
#include "input/EventListenerKeyboard.h"
#include "input/EventListenerTouchOneByOne.h"
#include "input/Touch.h"
#include "scene/Node.h"

namespace tern {

namespace {

// Numbers the visible nodes of the running scene in drawing order: negative-z children, the
// node itself, then the other children. The last drawn is the top-most.
void numberInDrawingOrder(const Node* node, std::unordered_map<const Node*, size_t>& order) {
    // A hidden node leaves its whole subtree unnumbered, which is how listeners below it drop out
    // of sortedListeners.
    if (!node->isVisible()) return;
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    // This relies on the children being sorted by z order, since the loop stops at the first one
    // that is not negative. With leaf children at z -1, 0 and 2, the first gets 0, the node 1, and
    // the others 2 and 3.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) numberInDrawingOrder(children[i], order);
    // The right side is evaluated before the entry is inserted, so the first node gets 0 and the
    // numbers have no gaps.
    order[node] = order.size();
    for (; i < children.size(); ++i) numberInDrawingOrder(children[i], order);
}

// Drops the listener's claim by comparing pointers; a touch it never claimed changes nothing.
void forget(EventListenerTouchOneByOne* listener, Touch* touch) {
    auto& claimed = listener->claimedTouches;
    claimed.erase(std::remove(claimed.begin(), claimed.end(), touch), claimed.end());
}

// Listeners stay alive for the whole dispatch even when a handler removes them.
class RetainedList {
public:
    explicit RetainedList(std::vector<EventListener*> list) : list_(std::move(list)) {
        for (EventListener* l : list_) l->retain();
    }
    // For a listener removed by a handler this may be the last reference, so it can be destroyed
    // here and not in the middle of its own callback.
    ~RetainedList() {
        for (EventListener* l : list_) l->release();
    }
    // A copy would release the same references a second time.
    RetainedList(const RetainedList&) = delete;
    RetainedList& operator=(const RetainedList&) = delete;
    const std::vector<EventListener*>& get() const { return list_; }

private:
    std::vector<EventListener*> list_;
};

}  // namespace

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        assertReport("addEventListenerWithSceneGraphPriority: null listener or node");
        return;
    }
    // A listener is in the list at most once, so removing it takes a single erase and a single
    // release.
    if (listener->isRegistered()) {
        assertReport("addEventListenerWithSceneGraphPriority: the listener is already registered");
        return;
    }
    listener->retain();
    listener->setAssociatedNode(node);
    listener->setRegistered(true);
    listeners_.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) {
        assertReport("addEventListenerWithFixedPriority: null listener");
        return;
    }
    if (listener->isRegistered()) {
        assertReport("addEventListenerWithFixedPriority: the listener is already registered");
        return;
    }
    listener->retain();
    // A null node is what marks a fixed-priority listener for sortedListeners.
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(priority);
    listener->setRegistered(true);
    listeners_.push_back(listener);
}

// Undoes a registration; a listener that is not in the list is ignored. Clearing the registered
// flag also stops a dispatch already under way from calling it, because the loops test the flag
// before each call. The release comes last, as it may destroy the listener.
void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    listener->setRegistered(false);
    if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE)
        static_cast<EventListenerTouchOneByOne*>(listener)->claimedTouches.clear();
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    if (!node) return;
    // Collected first, because removeEventListener erases from the list being walked.
    std::vector<EventListener*> doomed;
    for (EventListener* l : listeners_)
        if (l->getAssociatedNode() == node) doomed.push_back(l);
    for (EventListener* l : doomed) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> all(listeners_);
    for (EventListener* l : all) removeEventListener(l);
    // Touches still down are dropped without a cancelled event; a later move or end for such an id
    // finds no entry and is ignored.
    for (auto& entry : activeTouches_) entry.second->release();
    activeTouches_.clear();
}

// Builds the call order for one listener type: node listeners from the top-most down, then fixed
// ones by rising priority. Nodes numbered 4 and 9 with fixed priorities 10 and -5 give 9, 4, -5,
// 10.
std::vector<EventListener*> EventDispatcher::sortedListeners(int type) const {
    std::unordered_map<const Node*, size_t> order;
    // Without a root nothing is numbered, so only fixed-priority listeners can be returned.
    if (const Node* root = drawingRoot_ ? drawingRoot_() : nullptr) numberInDrawingOrder(root, order);

    std::vector<std::pair<size_t, EventListener*>> graph;
    std::vector<EventListener*> fixed;
    for (EventListener* l : listeners_) {
        if (static_cast<int>(l->getType()) != type || !l->isEnabled()) continue;
        Node* node = l->getAssociatedNode();
        if (!node) {
            fixed.push_back(l);
            continue;
        }
        if (!node->isRunning()) continue;
        auto it = order.find(node);
        if (it != order.end()) graph.emplace_back(it->second, l);
    }
    // Listeners on the same node have equal numbers; the stable sort keeps them in registration
    // order.
    std::stable_sort(graph.begin(), graph.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::stable_sort(fixed.begin(), fixed.end(), [](const EventListener* a, const EventListener* b) {
        return a->getFixedPriority() < b->getFixedPriority();
    });
    std::vector<EventListener*> result;
    result.reserve(graph.size() + fixed.size());
    for (auto& entry : graph) result.push_back(entry.second);
    result.insert(result.end(), fixed.begin(), fixed.end());
    return result;
}

bool EventDispatcher::isNavigationKey(KeyCode code) {
    switch (code) {
        case KeyCode::KEY_LEFT_ARROW:
        case KeyCode::KEY_RIGHT_ARROW:
        case KeyCode::KEY_UP_ARROW:
        case KeyCode::KEY_DOWN_ARROW:
        case KeyCode::KEY_W:
        case KeyCode::KEY_A:
        case KeyCode::KEY_S:
        case KeyCode::KEY_D:
        case KeyCode::KEY_TAB:
        case KeyCode::KEY_ENTER:
        case KeyCode::KEY_SPACE:
            return true;
        default:
            return false;
    }
}

void EventDispatcher::dispatchTouchBegan(int id, const Vec2& location) {
    keyNavigating_ = false;
    // A second begin for a finger still down means its end was lost; close the old touch.
    auto held = activeTouches_.find(id);
    // Done before the enabled check, so the old touch is closed even while dispatching is off.
    if (held != activeTouches_.end()) dispatchTouchCancelled(id, held->second->getLocation());
    if (!enabled_) return;
    // A finger over the limit gets no entry, so its later moves and ends are ignored too.
    if (activeTouches_.size() >= MAX_ACTIVE_TOUCHES) {
        if (!warnedTooManyTouches_) log("Touch %d ignored: %zu fingers are already down", id, activeTouches_.size());
        warnedTooManyTouches_ = true;
        return;
    }
    Touch* touch = Touch::create(id, location);
    touch->setViewHeight(visibleHeight());
    // This reference belongs to the map entry; finishTouch or removeAllEventListeners gives it
    // back.
    touch->retain();
    activeTouches_.emplace(id, touch);

    // A depth count, not a flag, so it stays right when a handler starts another dispatch.
    ++dispatching_;
    RetainedList listeners(sortedListeners(static_cast<int>(EventListener::Type::TOUCH_ONE_BY_ONE)));
    EventTouch event(EventTouch::Phase::BEGAN);
    for (EventListener* base : listeners.get()) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        // Checked again for each listener, since an earlier handler may have removed or disabled
        // it after the snapshot was taken.
        if (!l->isRegistered() || !l->isEnabled() || !l->onTouchBegan) continue;
        event.setCurrentTarget(l->getAssociatedNode());
        if (l->onTouchBegan(touch, &event)) {
            // The handler may have removed its own listener, whose claims were cleared then;
            // adding one now would leave it holding an old touch.
            if (l->isRegistered()) l->claimedTouches.push_back(touch);
            // Swallowing counts only when the touch was claimed, whereas stopping the event ends
            // the round either way.
            if (l->isSwallowTouches()) break;
        }
        if (event.isStopped()) break;
    }
    --dispatching_;
}

namespace {

enum class Follow { MOVED, ENDED, CANCELLED };

// Passes a move, end or cancel to the listeners that claimed the touch.
void deliverFollowUp(const std::vector<EventListener*>& listeners, Touch* touch, Follow phase, bool enabled) {
    EventTouch event(phase == Follow::MOVED   ? EventTouch::Phase::MOVED
                     : phase == Follow::ENDED ? EventTouch::Phase::ENDED
                                              : EventTouch::Phase::CANCELLED);
    for (EventListener* base : listeners) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        auto& claimed = l->claimedTouches;
        if (std::find(claimed.begin(), claimed.end(), touch) == claimed.end()) continue;
        // The claim goes before the checks and the callback, so a listener that is disabled or off
        // the scene gives it up as well.
        if (phase != Follow::MOVED) forget(l, touch);
        if (!enabled || !l->isRegistered() || !l->isEnabled()) continue;
        Node* node = l->getAssociatedNode();
        if (node && !node->isRunning()) continue;
        event.setCurrentTarget(node);
        switch (phase) {
            case Follow::MOVED:
                if (l->onTouchMoved) l->onTouchMoved(touch, &event);
                break;
            case Follow::ENDED:
                if (l->onTouchEnded) l->onTouchEnded(touch, &event);
                break;
            case Follow::CANCELLED:
                if (l->onTouchCancelled) l->onTouchCancelled(touch, &event);
                break;
        }
        if (event.isStopped()) break;
    }
}

}  // namespace

void EventDispatcher::dispatchTouchMoved(int id, const Vec2& location) {
    auto it = activeTouches_.find(id);
    if (it == activeTouches_.end()) return;
    Touch* touch = it->second;
    // A handler may end this very touch, which releases the map's reference; this one keeps it
    // valid until delivery is over.
    touch->retain();
    touch->setLocation(location);
    touch->setViewHeight(visibleHeight());
    ++dispatching_;
    {
        // Claimers in dispatch order; one whose node has left the scene keeps its claim but
        // hears nothing until the touch ends.
        RetainedList listeners(sortedListeners(static_cast<int>(EventListener::Type::TOUCH_ONE_BY_ONE)));
        deliverFollowUp(listeners.get(), touch, Follow::MOVED, enabled_);
    }
    --dispatching_;
    touch->release();
}

namespace {

// Shared ending for ended and cancelled touches. The sorted list is taken by value so that it can
// be moved into the retained snapshot.
void finishTouch(std::unordered_map<int, Touch*>& active, const std::vector<EventListener*>& all,
                 std::vector<EventListener*> sorted, int id, const Vec2& location, float viewHeight, bool ended,
                 bool enabled) {
    auto it = active.find(id);
    if (it == active.end()) return;
    Touch* touch = it->second;
    // Erased before any handler runs, so a handler that ends the same id again finds nothing. The
    // map's reference passes to this function, which releases it last.
    active.erase(it);
    touch->setLocation(location);
    touch->setViewHeight(viewHeight);
    // Claimers no longer in the sorted set (node gone or hidden) must still forget the touch.
    for (EventListener* l : all) {
        // Only touch listeners have a claim list, so the cast below needs this test.
        if (l->getType() != EventListener::Type::TOUCH_ONE_BY_ONE) continue;
        if (std::find(sorted.begin(), sorted.end(), l) == sorted.end())
            forget(static_cast<EventListenerTouchOneByOne*>(l), touch);
    }
    {
        RetainedList listeners(std::move(sorted));
        deliverFollowUp(listeners.get(), touch, ended ? Follow::ENDED : Follow::CANCELLED, enabled);
    }
    touch->release();
}

}  // namespace

void EventDispatcher::dispatchTouchEnded(int id, const Vec2& location) {
    // An id that was refused or already closed returns here, before the cost of sorting.
    if (activeTouches_.find(id) == activeTouches_.end()) return;
    ++dispatching_;
    finishTouch(activeTouches_, listeners_, sortedListeners(static_cast<int>(EventListener::Type::TOUCH_ONE_BY_ONE)),
                id, location, visibleHeight(), true, enabled_);
    --dispatching_;
}

void EventDispatcher::dispatchTouchCancelled(int id, const Vec2& location) {
    if (activeTouches_.find(id) == activeTouches_.end()) return;
    ++dispatching_;
    finishTouch(activeTouches_, listeners_, sortedListeners(static_cast<int>(EventListener::Type::TOUCH_ONE_BY_ONE)),
                id, location, visibleHeight(), false, enabled_);
    --dispatching_;
}

void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
    if (!enabled_) return;
    ++dispatching_;
    {
        RetainedList listeners(sortedListeners(static_cast<int>(EventListener::Type::KEYBOARD)));
        EventKeyboard event(code, pressed);
        for (EventListener* base : listeners.get()) {
            auto* l = static_cast<EventListenerKeyboard*>(base);
            if (!l->isRegistered() || !l->isEnabled()) continue;
            event.setCurrentTarget(l->getAssociatedNode());
            if (pressed && l->onKeyPressed) l->onKeyPressed(code, &event);
            if (!pressed && l->onKeyReleased) l->onKeyReleased(code, &event);
            if (event.isStopped()) break;
        }
    }
    --dispatching_;
    // Set after the handlers, so they run with the earlier value. Releases and other keys leave it
    // alone, and the next touch to begin clears it.
    if (pressed && isNavigationKey(code)) keyNavigating_ = true;
}

// Scroll steps go to the keyboard listeners that have an onScroll handler, in the same order as
// keys. The event carries KEY_NONE because no key is involved.
void EventDispatcher::dispatchScroll(float steps) {
    if (!enabled_) return;
    ++dispatching_;
    {
        RetainedList listeners(sortedListeners(static_cast<int>(EventListener::Type::KEYBOARD)));
        EventKeyboard event(KeyCode::KEY_NONE, true);
        for (EventListener* base : listeners.get()) {
            auto* l = static_cast<EventListenerKeyboard*>(base);
            if (!l->isRegistered() || !l->isEnabled() || !l->onScroll) continue;
            event.setCurrentTarget(l->getAssociatedNode());
            l->onScroll(steps, &event);
            if (event.isStopped()) break;
        }
    }
    --dispatching_;
}

}  // namespace tern
