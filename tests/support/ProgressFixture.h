// Saved progress for the game's tests: a player at a known level, as the game reads it on start.
#pragma once
#include <cstdio>

#include "app/GameManager.h"
#include "tern.h"

namespace test_support {

/// No saved settings at all, as on a fresh install. Saved progress only ever grows (a save
/// merges with the file), so a test that wants less progress than an earlier test left starts
/// from here.
inline void forgetSavedProgress() {
    tern::UserDefault::finishPendingSaves();
    std::remove(tern::UserDefault::getInstance()->getFilePath().c_str());
    tern::UserDefault::destroyInstance();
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
