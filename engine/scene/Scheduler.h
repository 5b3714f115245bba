// Per-frame update scheduling: nodes that asked for update(dt), keyed timer call-backs, and the
// action manager it is handed, which runs last in each step.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace tern {

class ActionManager;
class Node;

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    /// node->update(dt) every frame, in order of priority then registration, while the node runs.
    void scheduleUpdate(Node* node, int priority = 0);
    void unscheduleUpdate(Node* node);
    /// callback(dt) every interval seconds (0: every frame); repeat -1 forever, else that many more times.
    void schedule(Callback callback, void* target, float interval, int repeat, float delay, const std::string& key);
    void unschedule(void* target, const std::string& key);
    void unscheduleAllForTarget(void* target);
    bool isScheduled(void* target, const std::string& key) const;

    /// Pausing a target stops its updates and timers without removing them.
    void pauseTarget(void* target);
    void resumeTarget(void* target);

    /// Advances everything by dt seconds: updates first, then timers, then actions.
    void update(float dt);
    /// The actions that advance with this clock (the loop's owner hands its own in).
    void setActionManager(ActionManager* actions) { actions_ = actions; }

private:
    struct UpdateEntry {
        Node* node;
        int priority;
        unsigned long order;
        bool paused;
        bool removed;
    };
    struct Timer {
        Callback callback;
        void* target;
        float interval;
        int repeat;
        float delay;
        std::string key;
        float elapsed;
        bool paused;
        bool removed;
        bool started;
    };
    void compact();
    // Entries registered while update() runs wait here until it ends, so that a frame never
    // calls something scheduled during that same frame.
    std::vector<UpdateEntry> updates_, pendingUpdates_;
    std::vector<Timer> timers_, pendingTimers_;
    ActionManager* actions_ = nullptr;
    unsigned long nextOrder_ = 0;
    bool updating_ = false;
};

}  // namespace tern
