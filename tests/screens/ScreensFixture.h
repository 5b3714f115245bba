// Shared set-up of the screen tests: a known saved progress and a clean engine after each test.
#pragma once
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "ProgressFixture.h"
#include "app/GameManager.h"
#include "tern.h"

class ScreensTest : public ::testing::Test {
protected:
    // The highest level any test here reaches, and a little more.
    static constexpr int kLevelsTouched = 70;

    void SetUp() override {
        tern::TestDriver::reset();
        setProgress(1, {});
        GameManager::getInstance()->selectCurrentLevel(1);
        GameManager::getInstance()->setLevelScene(nullptr);
        tern::AudioEngine::getInstance()->resetPlayCounts();
    }

    void TearDown() override { tern::TestDriver::reset(); }

    /// Saved progress as a player who reached `highest` with the given stars per level.
    static void setProgress(int highest, const std::map<int, int>& stars) {
        test_support::forgetSavedProgress();
        tern::UserDefault* settings = tern::UserDefault::getInstance();
        settings->setIntegerForKey("bestlevel", highest);
        settings->setBoolForKey("runatfirsttime", false);
        for (int level = 1; level <= kLevelsTouched; ++level) {
            auto it = stars.find(level);
            settings->setIntegerForKey(starKey(level), it == stars.end() ? 0 : it->second);
        }
        settings->flush();
        GameManager::getInstance()->loadConfig();
    }

    static std::string starKey(int level) {
        char key[32];
        std::snprintf(key, sizeof key, "starforlevel%d", level);
        return key;
    }

    static void runScene(tern::Scene* scene) {
        tern::Director::getInstance()->runWithScene(scene);
        tern::TestDriver::runFrames(1);
    }

    /// Frames until the condition holds; false when it never did within the limit.
    static bool runUntil(const std::function<bool()>& condition, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) return true;
            tern::TestDriver::runFrames(1);
        }
        return condition();
    }

    static bool usesTexture(const tern::Node* node, const std::string& file) {
        auto* sprite = dynamic_cast<const tern::Sprite*>(node);
        tern::Texture2D* expected = tern::Director::getInstance()->getTextureCache()->getTextureForKey(file);
        return sprite && expected && sprite->getTexture() == expected;
    }
};
