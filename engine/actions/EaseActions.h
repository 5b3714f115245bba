// Eases: reshape an inner action's time curve.
#pragma once
#include "actions/Action.h"

namespace tern {

class ActionEase : public ActionInterval {
public:
    bool init(ActionInterval* inner);
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    ActionInterval* getInnerAction() const { return inner_; }

protected:
    ActionInterval* inner_ = nullptr;
};

/// Overshoots and settles, like a spring; period in seconds-of-curve (0.3 is the usual).
class EaseElasticOut : public ActionEase {
public:
    static EaseElasticOut* create(ActionInterval* inner, float period = 0.3f);
    bool init(ActionInterval* inner, float period);
    void update(float t) override;
    EaseElasticOut* clone() const override;

protected:
    float period_ = 0.3f;
};

/// Runs a little past the end and comes back: a cubic whose overshoot grows with `overshoot`
/// (1.7 goes about 10 % past, 0 none).
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* inner, float overshoot = 1.70158f);
    bool init(ActionInterval* inner, float overshoot);
    void update(float t) override;
    EaseBackOut* clone() const override;

protected:
    float overshoot_ = 1.70158f;
};

class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* inner);
    void update(float t) override;
    EaseSineOut* clone() const override;
};

}  // namespace tern
