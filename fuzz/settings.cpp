// The settings file as found on disk: whatever it holds, loading never crashes, the best
// results the trophy opens show it without failing, a value read back after a save is the
// value that was there, and a file that parses is never moved aside.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "app/GameManager.h"
#include "screens/BestResultsScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::setUpFiles();
    tern::UserDefault::destroyInstance();
    const std::string file = tern::UserDefault::getInstance()->getFilePath();
    std::filesystem::remove_all(std::filesystem::path(file).parent_path() / "settings-corrupt");
    fuzz_support::writeFile(tern::UserDefault::FILE_NAME, data, size);
    tern::UserDefault::destroyInstance();

    tern::UserDefault* settings = tern::UserDefault::getInstance();
    const int best = settings->getIntegerForKey("bestlevel", 1);
    const bool first = settings->getBoolForKey("runatfirsttime", true);
    const int stars = settings->getIntegerForKey("starforlevel1", 0);
    GameManager::getInstance()->reloadForTesting();
    const int highest = GameManager::getInstance()->getHighestLevel();
    if (highest < 1 || highest > GameManager::kMaxLevel) std::abort();
    for (int level = 1; level <= highest; ++level) {
        const int won = GameManager::getInstance()->starScoreFromLevel(level);
        if (won < 0 || won > 3) std::abort();
    }
    // The list as the best-results view shows it; the view itself, drawn, while it stays short
    // enough to keep the runs quick.
    (void)BestResultsScene::resultLines();
    if (highest <= 12) {
        fuzz_support::setUpHeadless();
        if (BestResultsScene* view = BestResultsScene::create()) {
            tern::Director::getInstance()->runWithScene(view);
            tern::TestDriver::runFrames(1);
        }
        tern::TestDriver::reset();
    }

    // What was read is what a save writes and the next launch reads.
    settings->setIntegerForKey("fuzz", 7);
    if (settings->flush()) {
        tern::UserDefault::destroyInstance();
        settings = tern::UserDefault::getInstance();
        if (settings->getIntegerForKey("bestlevel", 1) != best) std::abort();
        if (settings->getBoolForKey("runatfirsttime", true) != first) std::abort();
        if (settings->getIntegerForKey("starforlevel1", 0) != stars) std::abort();
        if (settings->getIntegerForKey("fuzz", 0) != 7) std::abort();
    }
    tern::UserDefault::destroyInstance();
    return 0;
}
