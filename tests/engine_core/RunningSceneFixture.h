// A fixture with an empty scene already running, so that nodes added to it are live, their
// actions and schedules tick, and their listeners hear input.
#pragma once
#include <gtest/gtest.h>

#include "tern.h"

class RunningSceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        scene = tern::Scene::create();
        tern::Director::getInstance()->runWithScene(scene);
        tern::TestDriver::runFrames(1);
        ASSERT_EQ(tern::Director::getInstance()->getRunningScene(), scene);
    }
    void TearDown() override { tern::TestDriver::reset(); }

    /// A fresh node attached to the running scene.
    tern::Node* addNode(int z = 0) {
        tern::Node* node = tern::Node::create();
        scene->addChild(node, z);
        return node;
    }

    tern::Scene* scene = nullptr;
};

/// Marks a flag when destroyed, to see exactly when the release pool or a parent lets go.
class DeathWatchNode : public tern::Node {
public:
    static DeathWatchNode* create(bool* destroyed) {
        auto* node = new DeathWatchNode();
        node->destroyed_ = destroyed;
        node->init();
        node->autorelease();
        return node;
    }
    ~DeathWatchNode() override {
        if (destroyed_) *destroyed_ = true;
    }

private:
    bool* destroyed_ = nullptr;
};
