// Actions that happen at once: a call-back, show and hide.
#pragma once
#include <functional>

#include "actions/Action.h"

namespace tern {

// Runs func_ when updated; an empty function does nothing. A clone copies the function object, so
// pointers it captured lead to the same objects.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> func);
    bool init(std::function<void()> func);
    void update(float t) override;
    CallFunc* clone() const override;

protected:
    std::function<void()> func_;
};

// Works through target_, which stop() clears, so an update after a stop changes nothing.
class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    void update(float t) override;
    Show* clone() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    void update(float t) override;
    Hide* clone() const override;
};

}  // namespace tern
