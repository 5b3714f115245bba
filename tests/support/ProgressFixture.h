// Saved progress for the game's tests: a player at a known level, as the game reads it on start.
#pragma once
#include <cstdio>

#include "app/GameManager.h"
#include "tern.h"

namespace test_support {

/// No saved progress, as on a fresh install; the preferences (sound, music, fullscreen) stay as
/// they were. Saved progress only ever grows (a save merges with the file), so a test that wants
/// less progress than an earlier test left starts from here.
inline void forgetSavedProgress() {
    tern::UserDefault::finishPendingSaves();
    const auto kept = tern::UserDefault::getInstance()->getAllValues();
    std::remove(tern::UserDefault::getInstance()->getFilePath().c_str());
    tern::UserDefault::destroyInstance();
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    bool any = false;
    for (const auto& [key, value] : kept) {
        if (GameManager::mergeRuleForKey(key) != tern::SettingsMerge::Rule::Preference) continue;
        settings->setStringForKey(key, value);
        any = true;
    }
    if (any) settings->flush();
}

/// A player whose best level is `best` and who has seen the first-run guide, with the game
/// reloaded from that and no level selection recorded. Starts from a clean engine.
inline void startFromProgress(int best) {
    tern::TestDriver::reset();
    forgetSavedProgress();
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    settings->setIntegerForKey("bestlevel", best);
    settings->setBoolForKey("runatfirsttime", false);
    settings->flush();
    GameManager::getInstance()->reloadForTesting();
    GameManager::getInstance()->setLevelScene(nullptr);
}

}  // namespace test_support
