#include "actions/InstantActions.h"

#include "scene/Node.h"

namespace tern {

CallFunc* CallFunc::create(std::function<void()> func) {
    CallFunc* action = new CallFunc();
    action->init(std::move(func));
    action->autorelease();
    return action;
}

bool CallFunc::init(std::function<void()> func) {
    func_ = std::move(func);
    return true;
}

void CallFunc::update(float) {
    if (!func_) return;
    // Keep this action alive through the call: the call-back may stop every action of the
    // node, which would otherwise drop the last reference while func_ is still running.
    retain();
    func_();
    release();
}

CallFunc* CallFunc::clone() const { return create(func_); }

Show* Show::create() {
    Show* action = new Show();
    action->autorelease();
    return action;
}

void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Show* Show::clone() const { return create(); }

Hide* Hide::create() {
    Hide* action = new Hide();
    action->autorelease();
    return action;
}

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

Hide* Hide::clone() const { return create(); }

}  // namespace tern
