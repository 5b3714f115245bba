// Actions change a node over time. An action is started on a target by Node::runAction and
// stepped by the action manager with the frame's fixed dt.
#pragma once
#include "core/Ref.h"

namespace tern {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual bool isDone() const;
    /// Called once a frame with the elapsed time.
    virtual void step(float dt);
    /// t from 0 to 1 (instant and interval actions).
    virtual void update(float t);
    /// A fresh copy, not started, for actions that run inside others (repeat); handed to the
    /// release pool like the result of create().
    virtual Action* clone() const = 0;
    Node* getTarget() const { return target_; }
    void setTarget(Node* target) { target_ = target; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;
};

/// An action with a duration (0 for instant actions).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override = 0;

protected:
    float duration_ = 0.f;
};

/// Runs over a duration; update(t) gets the elapsed fraction.
class ActionInterval : public FiniteTimeAction {
public:
    /// Elapsed times are float sums of the frame dt; within this much of its duration an
    /// action counts as finished, so that 48 steps of 1/60 end a 0.8 s action.
    static constexpr float TIME_EPSILON = 1e-4f;
    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getElapsed() const { return elapsed_; }
    ActionInterval* clone() const override = 0;

protected:
    float elapsed_ = 0.f;
    bool firstTick_ = true;
};

/// Happens at once, on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    ActionInstant* clone() const override = 0;

protected:
    bool done_ = false;
};

}  // namespace tern
