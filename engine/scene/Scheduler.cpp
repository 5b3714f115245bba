/*
 * Drives one frame step over two lists, per-node updates sorted by priority and keyed timers, then
 * hands dt to the action manager. While update() walks the lists, updating_ is set: removals only
 * flag an entry and new entries wait in the pending lists, so no index or pointer in the walk goes
 * stale. When the walk ends, flagged entries are erased and the pending ones merged in. Nodes are
 * held as plain pointers, so a node must be unscheduled before it is destroyed.
 */
#include "scene/Scheduler.h"

#include <algorithm>

#include "actions/ActionManager.h"
#include "scene/Node.h"

namespace tern {

namespace {
// Frame times are sums of a float dt; a timer due at 0.5 s must fire on frame 30 at 60 Hz
// even though thirty float steps add up to a hair under 0.5.
constexpr float kTimeEpsilon = 1e-4f;

// Lower priorities come first and ties go by registration order: with (0, order 1), (0, order 4)
// and (5, order 2) in the list, (0, order 3) lands second. The list must already be sorted this
// way.
template <class T>
void insertByPriority(std::vector<T>& list, const T& entry) {
    auto it = std::upper_bound(list.begin(), list.end(), entry, [](const T& a, const T& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
    });
    list.insert(it, entry);
}
}  // namespace

void Scheduler::scheduleUpdate(Node* node, int priority) {
    if (!node) return;
    for (auto* list : {&updates_, &pendingUpdates_}) {
        for (UpdateEntry& e : *list) {
            if (e.node == node && !e.removed) {
                e.priority = priority;
                if (!updating_ && list == &updates_) {
                    // The copy is taken before the flag is set, so it goes back in as live and
                    // keeps its order number and paused state. compact() and the insert invalidate
                    // e and the loop's iterators, hence the immediate return.
                    UpdateEntry copy = e;
                    e.removed = true;
                    compact();
                    insertByPriority(updates_, copy);
                }
                return;
            }
        }
    }
    UpdateEntry entry{node, priority, nextOrder_++, false, false};
    if (updating_)
        pendingUpdates_.push_back(entry);
    else
        insertByPriority(updates_, entry);
}

void Scheduler::unscheduleUpdate(Node* node) {
    for (auto* list : {&updates_, &pendingUpdates_})
        for (UpdateEntry& e : *list)
            if (e.node == node) e.removed = true;
    if (!updating_) compact();
}

void Scheduler::schedule(Callback callback, void* target, float interval, int repeat, float delay,
                         const std::string& key) {
    // Calling an empty std::function throws, so one is never stored.
    if (!callback) return;
    for (auto* list : {&timers_, &pendingTimers_}) {
        for (Timer& t : *list) {
            if (t.target == target && t.key == key && !t.removed) {
                // Scheduling an existing key again only changes its timing, as the game expects
                // when it re-arms a timer.
                t.callback = std::move(callback);
                // The elapsed time and started flag stay as they were, so a timer 0.3 s into its
                // wait that is re-armed to 0.5 s has 0.2 s left.
                t.interval = std::max(0.f, interval);
                t.repeat = repeat;
                return;
            }
        }
    }
    Timer timer{std::move(callback),
                target,
                std::max(0.f, interval),
                repeat,
                std::max(0.f, delay),
                key,
                0.f,
                false,
                false,
                false};
    if (updating_)
        pendingTimers_.push_back(std::move(timer));
    else
        timers_.push_back(std::move(timer));
}

void Scheduler::unschedule(void* target, const std::string& key) {
    for (auto* list : {&timers_, &pendingTimers_})
        for (Timer& t : *list)
            if (t.target == target && t.key == key) t.removed = true;
    if (!updating_) compact();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (auto* list : {&timers_, &pendingTimers_})
        for (Timer& t : *list)
            if (t.target == target) t.removed = true;
    // The pointer is only compared there, never followed. The compact() inside also sweeps the
    // timers flagged above.
    unscheduleUpdate(static_cast<Node*>(target));
}

// Timers still pending or paused count as scheduled; per-frame updates do not.
bool Scheduler::isScheduled(void* target, const std::string& key) const {
    for (auto* list : {&timers_, &pendingTimers_})
        for (const Timer& t : *list)
            if (t.target == target && t.key == key && !t.removed) return true;
    return false;
}

// Marks only entries that exist now; one scheduled later starts unpaused. Pending entries carry
// the flag along when they are merged.
void Scheduler::pauseTarget(void* target) {
    for (auto* list : {&updates_, &pendingUpdates_})
        for (UpdateEntry& e : *list)
            if (e.node == target) e.paused = true;
    for (auto* list : {&timers_, &pendingTimers_})
        for (Timer& t : *list)
            if (t.target == target) t.paused = true;
}

void Scheduler::resumeTarget(void* target) {
    for (auto* list : {&updates_, &pendingUpdates_})
        for (UpdateEntry& e : *list)
            if (e.node == target) e.paused = false;
    for (auto* list : {&timers_, &pendingTimers_})
        for (Timer& t : *list)
            if (t.target == target) t.paused = false;
}

// Must not run during the walk in update(), since erasing shifts later entries. remove_if keeps
// the survivors in order, so updates_ stays sorted.
void Scheduler::compact() {
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const UpdateEntry& e) { return e.removed; }),
                   updates_.end());
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.removed; }),
                  timers_.end());
}

void Scheduler::update(float dt) {
    updating_ = true;

    // Indexes, not iterators: nothing is inserted while updating_, but callbacks may flag
    // entries as removed, which the loop checks before each call.
    for (size_t i = 0; i < updates_.size(); ++i) {
        if (updates_[i].removed || updates_[i].paused) continue;
        updates_[i].node->update(dt);
    }

    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer* t = &timers_[i];
        if (t->removed || t->paused) continue;
        t->elapsed += dt;
        // Without a delay the first call waits one interval, like every later one.
        float due = t->started ? t->interval : (t->delay > 0.f ? t->delay : t->interval);
        if (t->elapsed + kTimeEpsilon < due) continue;
        // The callback gets the whole time since its last call and the overshoot is not carried
        // over: at 0.5 s with steps of 0.2 s it fires with 0.6 and counts again from 0. A long
        // step fires a timer once at most.
        float elapsed = t->elapsed;
        t->elapsed = 0.f;
        t->started = true;
        // A repeat of 2 gives three calls: the count goes 2, 1, 0 and the third call is the last.
        // A negative count is never lowered, so it runs forever. The flag is set before the call,
        // so a callback that schedules its own key again gets a new timer, not the finished one.
        bool last = t->repeat == 0;
        if (t->repeat > 0) --t->repeat;
        if (last) t->removed = true;
        // Copy the callback: it may unschedule itself, and the entry must stay callable.
        Callback callback = t->callback;
        callback(elapsed);
    }

    updating_ = false;
    compact();
    for (UpdateEntry& e : pendingUpdates_)
        if (!e.removed) insertByPriority(updates_, e);
    pendingUpdates_.clear();
    for (Timer& t : pendingTimers_)
        if (!t.removed) timers_.push_back(std::move(t));
    pendingTimers_.clear();

    // The lists are settled by now, so whatever an action schedules goes straight in and is first
    // called next frame.
    if (actions_) actions_->update(dt);
}

}  // namespace tern
