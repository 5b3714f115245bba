// Saved progress for the game's tests: a player at a known level, as the game reads it on start.
#pragma once
#include "app/GameManager.h"
#include "tern.h"

namespace test_support {

/// A player whose best level is `best` and who has seen the first-run guide, with the game
/// reloaded from that and no level selection recorded. Starts from a clean engine.
inline void startFromProgress(int best) {
    tern::TestDriver::reset();
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    settings->setIntegerForKey("bestlevel", best);
    settings->setBoolForKey("runatfirsttime", false);
    settings->flush();
    GameManager::getInstance()->reloadForTesting();
    GameManager::getInstance()->setLevelScene(nullptr);
}

}  // namespace test_support
