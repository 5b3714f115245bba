// Steps every running action once a frame; actions of a paused target wait.
#pragma once
#include <cstddef>
#include <vector>

namespace tern {

class Action;
class Node;

class ActionManager {
public:
    ~ActionManager();
    /// Retains the action and the target while it runs.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);

private:
    void purgeRemoved();
    void markRemoved(size_t index);
    struct Entry {
        Action* action;
        Node* target;
        bool paused;
        bool removed;
    };
    std::vector<Entry> entries_;
    bool updating_ = false;
};

}  // namespace tern
