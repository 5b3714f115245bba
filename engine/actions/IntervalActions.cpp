/*
 * Turns the elapsed fraction t into node changes, either directly or by driving child actions. The
 * simple actions read the node's state in startWithTarget and compute every value from it, so a
 * start must come before the updates. The combinators retain their children and pass the start on
 * to them. Sequence and Spawn translate t into each child's own fraction and call its update,
 * whereas RepeatForever calls step and so relies on the child's own clock. A call-back inside a
 * child may stop its parent in the middle of an update, so target_ is tested again after a child
 * has run.
 */
#include "actions/IntervalActions.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "scene/Node.h"

namespace tern {

namespace {

// A null pointer must close the argument list, as nothing else ends the reading. A null first
// gives an empty list.
std::vector<FiniteTimeAction*> collect(FiniteTimeAction* first, va_list args) {
    std::vector<FiniteTimeAction*> list;
    for (FiniteTimeAction* a = first; a; a = va_arg(args, FiniteTimeAction*)) list.push_back(a);
    return list;
}

// The copies keep the order of the originals and belong to the release pool until the new
// combinator's init retains them.
std::vector<FiniteTimeAction*> cloneAll(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(actions.size());
    for (FiniteTimeAction* a : actions) copies.push_back(a->clone());
    return copies;
}

}  // namespace

// --- MoveTo ---------------------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, const Vec2& position) { return createAutoreleased<MoveTo>(duration, position); }

bool MoveTo::init(float duration, const Vec2& position) {
    end_ = position;
    return initWithDuration(duration);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at start and not at creation, so inside a sequence the move begins where the part
    // before it left the node.
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (!target_) return;
    // t == 1 lands exactly on the end point; start + (end - start) * 1 can miss it by an ulp.
    target_->setPosition(t == 1.f ? end_ : start_ + (end_ - start_) * t);
}

MoveTo* MoveTo::clone() const { return create(duration_, end_); }

// --- MoveBy ---------------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return createAutoreleased<MoveBy>(duration, delta); }

bool MoveBy::init(float duration, const Vec2& delta) {
    delta_ = delta;
    return initWithDuration(duration);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveBy::update(float t) {
    // Computed from the start and not added up frame by frame, so rounding errors do not pile up.
    // A position set by other code during the move is overwritten at the next update. From x = 10
    // with a delta of 40, t = 0.25 gives 20.
    if (target_) target_->setPosition(start_ + delta_ * t);
}

MoveBy* MoveBy::clone() const { return create(duration_, delta_); }

// --- FadeTo, FadeIn, FadeOut ----------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return createAutoreleased<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, uint8_t opacity) {
    to_ = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    float value = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * t;
    // An elastic ease passes t above 1: from 0 to 255, t = 1.35 gives 344, which would wrap to 88
    // in a uint8_t without the clamp.
    target_->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)));
}

FadeTo* FadeTo::clone() const { return create(duration_, to_); }

FadeIn* FadeIn::create(float duration) { return createAutoreleased<FadeIn>(duration, static_cast<uint8_t>(255)); }

FadeIn* FadeIn::clone() const { return create(duration_); }

FadeOut* FadeOut::create(float duration) { return createAutoreleased<FadeOut>(duration, static_cast<uint8_t>(0)); }

FadeOut* FadeOut::clone() const { return create(duration_); }

// --- ScaleTo --------------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return createAutoreleased<ScaleTo>(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) { return createAutoreleased<ScaleTo>(duration, sx, sy); }

bool ScaleTo::init(float duration, float sx, float sy) {
    endX_ = sx;
    endY_ = sy;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    // Only t equal to 1 takes the exact end values. An ease may pass 1.35, and a scale going from
    // 1 to 2 then reaches 2.35 before it settles.
    if (t == 1.f) {
        target_->setScaleX(endX_);
        target_->setScaleY(endY_);
        return;
    }
    target_->setScaleX(startX_ + (endX_ - startX_) * t);
    target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }

// --- RotateBy -------------------------------------------------------------------------------

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    return createAutoreleased<RotateBy>(duration, deltaAngle);
}

bool RotateBy::init(float duration, float deltaAngle) {
    delta_ = deltaAngle;
    return initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    // The angle is handed on without wrapping: a start of 350 with a delta of 20 ends with 370.
    if (target_) target_->setRotation(start_ + delta_ * t);
}

RotateBy* RotateBy::clone() const { return create(duration_, delta_); }

// --- DelayTime ------------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
    // DelayTime has no init of its own, so the base class's initWithDuration is named as the
    // initializer.
    return createAutoreleased<DelayTime>(&DelayTime::initWithDuration, duration);
}

DelayTime* DelayTime::clone() const { return create(duration_); }

// --- Sequence -------------------------------------------------------------------------------

Sequence* Sequence::create(FiniteTimeAction* first, ...) {
    va_list args;
    va_start(args, first);
    std::vector<FiniteTimeAction*> list = collect(first, args);
    va_end(args);
    return create(list);
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Sequence>(actions);
}

// ends_ gets the running sum of the durations: 0.5, 0 and 0.3 give 0.5, 0.5 and 0.8, the last
// being the total. Nulls are skipped in both vectors, which keeps their indices matched. Durations
// are summed only here, so a later setDuration on a part does not move the ends.
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    float total = 0.f;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        actions_.push_back(a);
        total += a->getDuration();
        ends_.push_back(total);
    }
    return initWithDuration(total);
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : actions_) a->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No part is started yet; the first update does that.
    current_ = -1;
}

void Sequence::stop() {
    int n = static_cast<int>(actions_.size());
    // Only the part in progress needs stopping: earlier ones were stopped as they ended, and later
    // ones have not begun.
    if (current_ >= 0 && current_ < n) actions_[static_cast<size_t>(current_)]->stop();
    // With the index past the end, update returns at once until the next start.
    current_ = n;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    int n = static_cast<int>(actions_.size());
    if (n == 0 || current_ >= n) return;
    Node* target = target_;
    float now = t >= 1.f ? duration_ : t * duration_;
    // Walk forward through every part whose end has been reached: several short parts, zero
    // length parts and call-backs may all finish inside one frame, each exactly once.
    while (current_ < n) {
        if (current_ < 0) {
            current_ = 0;
            actions_[0]->startWithTarget(target);
        }
        size_t index = static_cast<size_t>(current_);
        FiniteTimeAction* part = actions_[index];
        float begin = index == 0 ? 0.f : ends_[index - 1];
        float end = ends_[index];
        // The tolerance is the one isDone uses. At t >= 1 all remaining parts finish, whatever
        // rounding did to the sums.
        bool reached = t >= 1.f || now + TIME_EPSILON >= end;
        if (!reached) {
            float d = part->getDuration();
            // With ends 0.5, 0.5 and 0.8, a time of 0.6 finishes the first two parts and gives the
            // third (0.6 - 0.5) / 0.3, about 0.33. The lower clamp matters because a part may
            // begin up to TIME_EPSILON early, which makes now - begin slightly negative.
            part->update(d > 0.f ? std::clamp((now - begin) / d, 0.f, 1.f) : 1.f);
            return;
        }
        part->update(1.f);
        // A call-back may have stopped this sequence (and thereby its current part).
        if (!target_ || current_ != static_cast<int>(index)) return;
        part->stop();
        ++current_;
        // Started only after the previous part's last update, so it reads the node as that part
        // left it. After the last part current_ equals n, and a later stop() does not stop that
        // part again.
        if (current_ < n) actions_[static_cast<size_t>(current_)]->startWithTarget(target);
    }
}

Sequence* Sequence::clone() const { return create(cloneAll(actions_)); }

// --- Spawn ----------------------------------------------------------------------------------

Spawn* Spawn::create(FiniteTimeAction* first, ...) {
    va_list args;
    va_start(args, first);
    std::vector<FiniteTimeAction*> list = collect(first, args);
    va_end(args);
    return create(list);
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return createAutoreleased<Spawn>(actions); }

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0.f;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        actions_.push_back(a);
        longest = std::max(longest, a->getDuration());
    }
    // Sized from actions_ and not from the argument, which may hold nulls that were skipped.
    finished_.assign(actions_.size(), false);
    return initWithDuration(longest);
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : actions_) a->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    // All parts start here, before the first update, so each one reads the node's state before
    // this spawn has begun to change it.
    for (FiniteTimeAction* a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i) {
        // Parts that ended in update were stopped there and must not be stopped a second time.
        if (!finished_[i]) {
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    float now = t >= 1.f ? duration_ : t * duration_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* part = actions_[i];
        float d = part->getDuration();
        if (t >= 1.f || now + TIME_EPSILON >= d) {
            // Finished parts get their last update once: a call-back side by side with a move
            // runs on the first frame and never again.
            finished_[i] = true;
            // The flag is already set, so if a call-back stops this spawn here, stop() passes over
            // this part and the line below stops it once.
            part->update(1.f);
            part->stop();
        } else {
            // For t from 0 up, d is above zero here, because a zero-length part has already met
            // the test above. In a spawn of 1 s, a 0.25 s fade gets 0.1 / 0.25 = 0.4 at t = 0.1.
            part->update(std::clamp(now / d, 0.f, 1.f));
        }
        // A part's call-back stopped the spawn, and stop() has already ended the remaining parts.
        if (!target_) return;
    }
}

Spawn* Spawn::clone() const { return create(cloneAll(actions_)); }

// --- RepeatForever --------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) { return createAutoreleased<RepeatForever>(action); }

bool RepeatForever::init(ActionInterval* action) {
    if (!action) return false;
    action->retain();
    inner_ = action;
    return initWithDuration(action->getDuration());
}

RepeatForever::~RepeatForever() { TERN_SAFE_RELEASE(inner_); }

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

// Does not call the base step: the inner action's clock times the rounds, and this action's own
// elapsed_ is not advanced.
void RepeatForever::step(float dt) {
    Node* target = target_;
    if (!target) return;
    inner_->step(dt);
    // Carry the time past the end into the next rounds so that the period stays exact, even
    // when several short rounds fit in one frame. A zero-length round runs once a frame.
    while (target_ && inner_->isDone()) {
        // Read before the restart, which sets the elapsed time back to 0. With a 0.1 s round and a
        // dt of 0.25, over is 0.15, then 0.05, and the third round begins 0.05 s in.
        float over = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        // Each round reads the node anew, so a repeated MoveBy goes on from where the last round
        // ended.
        inner_->startWithTarget(target);
        // A zero-length round uses up no time, so without the second test the same remainder would
        // go round this loop forever.
        if (over <= TIME_EPSILON || inner_->getDuration() <= TIME_EPSILON) return;
        inner_->step(over);
    }
}

RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

// --- TargetedAction -------------------------------------------------------------------------

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    return createAutoreleased<TargetedAction>(target, action);
}

bool TargetedAction::init(Node* target, FiniteTimeAction* action) {
    if (!target || !action) return false;
    target->retain();
    action->retain();
    forcedTarget_ = target;
    action_ = action;
    return initWithDuration(action->getDuration());
}

TargetedAction::~TargetedAction() {
    TERN_SAFE_RELEASE(forcedTarget_);
    TERN_SAFE_RELEASE(action_);
}

void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The action manager lists this action under the node it was started on. Pausing or removing
    // the actions of forcedTarget_ therefore does not reach it, unless both are the same node.
    action_->startWithTarget(forcedTarget_);
}

void TargetedAction::stop() {
    action_->stop();
    ActionInterval::stop();
}

void TargetedAction::update(float t) { action_->update(t); }

// The copy acts on the same node but gets its own copy of the action, since running actions hold
// state.
TargetedAction* TargetedAction::clone() const { return create(forcedTarget_, action_->clone()); }

}  // namespace tern
