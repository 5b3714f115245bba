// Timed actions: move, fade, scale, rotate, delay, and the combinators sequence, spawn,
// repeat-forever and targeted.
#pragma once
#include <vector>

#include "actions/Action.h"
#include "core/Types.h"

namespace tern {

// Moves in a straight line to a fixed point. Running it again from another place gives another
// path with the same end.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* clone() const override;

protected:
    Vec2 start_, end_;
};

// Moves by an offset from wherever the node is at the start, so each further run adds the offset
// again.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;

protected:
    Vec2 start_, delta_;
};

/// Opacity from the target's current value to to.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;

protected:
    // to_ is set by init; from_ is read from the node at each start.
    uint8_t from_ = 0, to_ = 0;
};

/// Fades from the current opacity to 255.
class FadeIn : public FadeTo {
public:
    // Only the end is preset: a node at opacity 100 fades from 100 to 255 and takes the full
    // duration for it.
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
};

/// Fades from the current opacity to 0.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
};

// The end values are absolute and not factors on the current scale: a node at 2 that is scaled to
// 3 ends at 3. The two axes run independently.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float sx, float sy);
    bool init(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;

protected:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

/// Degrees, clockwise.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    bool init(float duration, float deltaAngle);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;

protected:
    // A delta beyond a full turn is kept as it is, so 720 sweeps through two turns.
    float start_ = 0, delta_ = 0;
};

// Leaves the node alone; only its duration counts, as a gap in a sequence or as a minimum length
// for a spawn.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float) override {}
    DelayTime* clone() const override;
};

/// Runs its actions one after another.
class Sequence : public ActionInterval {
public:
    /// Null-terminated list.
    static Sequence* create(FiniteTimeAction* first, ...);
    // Null entries are dropped. An empty list gives an action of duration 0 that is done after its
    // first step.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Sequence* clone() const override;

protected:
    // Each entry is retained by init and released by the destructor.
    std::vector<FiniteTimeAction*> actions_;
    // End time of each part, in seconds from the start of the sequence, at the same index as in
    // actions_.
    std::vector<float> ends_;
    // Index of the running part: -1 before the first update, the number of parts once finished or
    // stopped.
    int current_ = -1;
};

/// Runs its actions side by side; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    /// Null-terminated list.
    static Spawn* create(FiniteTimeAction* first, ...);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Spawn* clone() const override;

protected:
    std::vector<FiniteTimeAction*> actions_;
    // One flag for each entry of actions_, set when the part ends or is stopped and cleared at
    // every start.
    std::vector<bool> finished_;
};

/// Restarts its action every time it ends; never done.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    // Needs an interval action, because the loop asks it for its elapsed time. Returns false for
    // null.
    bool init(ActionInterval* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    // Overrides step and not update, because the time left over from a round is carried in
    // seconds, which the fraction t cannot express once it is capped at 1.
    void step(float dt) override;
    bool isDone() const override { return false; }
    RepeatForever* clone() const override;

protected:
    ActionInterval* inner_ = nullptr;
};

/// Runs an action on another node than the one it was started on.
class TargetedAction : public ActionInterval {
public:
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    // Returns false if either pointer is null, before anything is retained.
    bool init(Node* target, FiniteTimeAction* action);
    ~TargetedAction() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    TargetedAction* clone() const override;

protected:
    // Retained here because the manager retains only the node this action was started on, which
    // may be a different one.
    Node* forcedTarget_ = nullptr;
    FiniteTimeAction* action_ = nullptr;
};

}  // namespace tern
