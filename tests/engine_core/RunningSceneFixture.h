// A fixture with an empty scene already running, so that nodes added to it are live, their
// actions and schedules tick, and their listeners hear input.
#pragma once
#include "SceneFixture.h"
#include "tern.h"

class RunningSceneFixture : public test_support::RunningScene {};

/// Marks a flag when destroyed, to see exactly when the release pool or a parent lets go.
class DeathWatchNode : public tern::Node {
public:
    static DeathWatchNode* create(bool* destroyed) { return tern::createAutoreleased<DeathWatchNode>(destroyed); }
    bool init(bool* destroyed) {
        destroyed_ = destroyed;
        return Node::init();
    }
    ~DeathWatchNode() override {
        if (destroyed_) *destroyed_ = true;
    }

private:
    bool* destroyed_ = nullptr;
};
