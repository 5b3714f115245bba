#include "actions/ActionManager.h"

#include <algorithm>

#include "actions/Action.h"
#include "scene/Node.h"

namespace tern {

ActionManager::~ActionManager() {
    for (Entry& e : entries_) {
        e.action->release();
        e.target->release();
    }
    entries_.clear();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    for (const Entry& e : entries_)
        if (e.action == action && !e.removed) return;
    action->retain();
    target->retain();
    entries_.push_back({action, target, paused, false});
    action->startWithTarget(target);
}

void ActionManager::markRemoved(size_t index) {
    if (entries_[index].removed) return;
    entries_[index].removed = true;
    // Stopped at once, even in the middle of its own step: a sequence whose call-back stops
    // every action of its node must not go on to its next part.
    entries_[index].action->stop();
}

void ActionManager::removeAction(Action* action) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].action == action) markRemoved(i);
    if (!updating_) purgeRemoved();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].target == target) markRemoved(i);
    if (!updating_) purgeRemoved();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].target == target && !entries_[i].removed && entries_[i].action->getTag() == tag) {
            markRemoved(i);
            break;
        }
    }
    if (!updating_) purgeRemoved();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const Entry& e : entries_)
        if (e.target == target && !e.removed && e.action->getTag() == tag) return e.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [target](const Entry& e) { return e.target == target && !e.removed; }));
}

void ActionManager::pauseTarget(Node* target) {
    for (Entry& e : entries_)
        if (e.target == target) e.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    for (Entry& e : entries_)
        if (e.target == target) e.paused = false;
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Actions added by call-backs during this loop start stepping next frame.
    size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].removed || entries_[i].paused) continue;
        Action* action = entries_[i].action;
        action->step(dt);
        // entries_ may have grown (reallocated) during the step; index again.
        if (entries_[i].removed) continue;
        if (action->isDone()) {
            action->stop();
            entries_[i].removed = true;
        }
    }
    updating_ = false;
    purgeRemoved();
}

void ActionManager::purgeRemoved() {
    std::vector<Entry> dead;
    auto keep = std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; });
    dead.assign(keep, entries_.end());
    entries_.erase(keep, entries_.end());
    // Released after the list is consistent again: the last release of a target destroys the
    // node, and its destructor may come back here.
    for (Entry& e : dead) {
        e.action->release();
        e.target->release();
    }
}

}  // namespace tern
