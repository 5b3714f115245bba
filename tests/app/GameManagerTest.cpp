// Level arithmetic, stars, and the saved progress as a launch of the game sees it.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "FreshDataDirectory.h"
#include "app/GameManager.h"
#include "tern.h"

namespace {

// Gives each test an empty data directory and a way to play through several launches in one
// process. What a test reads after launch() has come from the file, so that is how it tells saved
// progress from progress held in memory.
class GameManagerTest : public ::testing::Test {
protected:
    // The data directory is a member and so exists before SetUp runs; this launch already reads
    // from it.
    void SetUp() override { launch(); }
    void TearDown() override {
        // The directory goes first, which puts the former data path back. Reloading the manager
        // before that would fill it with this test's progress.
        data_.reset();
        // Leave the singleton as a fresh process would have it for the next test.
        GameManager::getInstance()->reloadForTesting();
    }

    // A new launch: settings read again from disk, the manager constructed afresh.
    GameManager* launch() {
        // The store must be dropped before the manager reloads. Otherwise the manager would read
        // the values still in memory, and a save that never reached the disk would go unnoticed.
        // Pointers to the store taken earlier are invalid after this.
        tern::UserDefault::destroyInstance();
        GameManager* manager = GameManager::getInstance();
        manager->reloadForTesting();
        return manager;
    }

    // Asked for anew on each use, because launch() destroys the instance.
    tern::UserDefault* settings() { return tern::UserDefault::getInstance(); }

    // Held by pointer so that TearDown can remove the directory before it reloads the manager.
    std::unique_ptr<FreshDataDirectory> data_ = std::make_unique<FreshDataDirectory>();
};

}  // namespace

TEST_F(GameManagerTest, AFreshInstallStartsAtLevelOneWithNothingWon) {
    GameManager* manager = GameManager::getInstance();
    EXPECT_EQ(manager->getLevel(), 1);
    EXPECT_EQ(manager->getHighestLevel(), 1);
    EXPECT_TRUE(manager->gameFirstRun());
    EXPECT_EQ(manager->getPlayCountForAd(), 0);
    EXPECT_EQ(manager->getLevelScene(), nullptr);
    for (int level : {1, 2, 6, 60, 61}) EXPECT_EQ(manager->starScoreFromLevel(level), 0) << "level " << level;
    EXPECT_FALSE(manager->passedCurrentLevel());
}

TEST_F(GameManagerTest, RoundAndPlaceInTheRound) {
    struct Case {
        int level, round, place;
    };
    // A round has six levels: level 13 follows two full rounds and is the first of round 3. The
    // tenth round begins at 55 and does not end, so the place goes on counting: 61 - 54 = 7, and
    // 999 - 54 = 945.
    const Case cases[] = {
        {1, 1, 1},   {6, 1, 6},   {7, 2, 1},   {12, 2, 6},  {13, 3, 1},     {54, 9, 6},
        {55, 10, 1}, {60, 10, 6}, {61, 10, 7}, {62, 10, 8}, {999, 10, 945},
    };
    GameManager* manager = GameManager::getInstance();
    for (const Case& c : cases) {
        // The round is asked for in two ways, for a given level and for the selected one, and both
        // must agree.
        EXPECT_EQ(manager->getMasterLevelFromLevel(c.level), c.round) << "level " << c.level;
        manager->selectCurrentLevel(c.level);
        EXPECT_EQ(manager->getMasterLevel(), c.round) << "level " << c.level;
        EXPECT_EQ(manager->getSubLevel(), c.place) << "level " << c.level;
    }
}

TEST_F(GameManagerTest, StarsFromTheShareOfFieldLeft) {
    struct Case {
        float left;
        int stars;
    };
    // The less is left, the more stars. The limits themselves belong to the better result: exactly
    // 16 gives two stars and exactly 12 gives three, while 16.01 and 12.01 fall just short.
    const Case cases[] = {{20.0f, 1}, {16.01f, 1}, {16.0f, 2}, {15.9f, 2}, {12.01f, 2}, {12.0f, 3}, {0.0f, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(GameManager::getInstance()->makeStartFromCompleteRate(c.left), c.stars) << "left " << c.left;
}

TEST_F(GameManagerTest, WinningTheHighestOpenLevelOpensTheNextAndSavesIt) {
    GameManager* manager = GameManager::getInstance();
    manager->selectCurrentLevel(1);
    // The return value is the number of the level that was opened, or -1 when the win opened none.
    EXPECT_EQ(manager->levelUpAuto(), 2);
    EXPECT_EQ(manager->getHighestLevel(), 2);
    EXPECT_TRUE(manager->passedCurrentLevel());
    EXPECT_EQ(settings()->getIntegerForKey("bestlevel", 0), 2);

    // The check above could be met from memory; only a new launch shows that the level reached the
    // file.
    manager = launch();
    EXPECT_EQ(manager->getHighestLevel(), 2);
    EXPECT_EQ(manager->getLevel(), 1) << "every launch starts at level 1";
}

TEST_F(GameManagerTest, ReplayingAnOldLevelOpensNothingAndDoesNotRewriteTheBestLevel) {
    GameManager* manager = GameManager::getInstance();
    manager->selectCurrentLevel(5);
    ASSERT_EQ(manager->levelUpAuto(), 6);
    // Someone else's later write to "bestlevel" must not be overwritten by a replay.
    settings()->setIntegerForKey("bestlevel", 40);
    ASSERT_TRUE(settings()->flush());

    manager->selectCurrentLevel(3);
    EXPECT_EQ(manager->levelUpAuto(), -1);
    EXPECT_EQ(manager->getHighestLevel(), 40) << "a level opened elsewhere counts here too";
    manager->selectCurrentLevel(5);
    EXPECT_EQ(manager->levelUpAuto(), -1) << "level 6 is already open";
    // Read from disk again: a replay that saved the manager's own idea of the best level would
    // have put 6 in place of 40.
    EXPECT_EQ(launch()->getHighestLevel(), 40);
}

TEST_F(GameManagerTest, StarsAreSavedOnlyWhenTheyImprove) {
    GameManager* manager = GameManager::getInstance();
    manager->selectCurrentLevel(4);
    struct Step {
        int stars, saved;
    };
    // Recorded one after the other on the same level: 0 changes nothing, 2 is saved, 1 is lower
    // and leaves the 2, a second 2 changes nothing, 3 replaces it, and the last 1 leaves the 3.
    const Step steps[] = {{0, 0}, {2, 2}, {1, 2}, {2, 2}, {3, 3}, {1, 3}};
    for (const Step& s : steps) {
        manager->setStartScoreForCurrentLevel(s.stars);
        EXPECT_EQ(manager->starScoreFromLevel(4), s.saved) << "after recording " << s.stars;
    }
    // The neighbouring levels must stay without stars, which shows that the result was stored for
    // level 4 alone.
    EXPECT_EQ(manager->starScoreFromLevel(3), 0);
    EXPECT_EQ(manager->starScoreFromLevel(5), 0);
    EXPECT_EQ(launch()->starScoreFromLevel(4), 3);
    // Getting the fallback of -1 back means no entry exists under the key with its placeholder
    // still in it.
    EXPECT_EQ(settings()->getIntegerForKey("starforlevel%d", -1), -1) << "the key carries the level number";
}

TEST_F(GameManagerTest, TheFirstRunFlagIsClearedOnceAndStaysClearedAcrossLaunches) {
    GameManager* manager = GameManager::getInstance();
    ASSERT_TRUE(manager->gameFirstRun());
    manager->gameRunAtFirstTime();
    EXPECT_FALSE(manager->gameFirstRun());
    EXPECT_FALSE(launch()->gameFirstRun());
    EXPECT_EQ(GameManager::getInstance()->getHighestLevel(), 1) << "saving the flag writes the best level as it was";
}

TEST_F(GameManagerTest, MovingOnIsNotSavedAndPlayCountsRestartWithEachLaunch) {
    GameManager* manager = GameManager::getInstance();
    manager->selectCurrentLevel(70);
    manager->comeToNextLevel();
    EXPECT_EQ(manager->getLevel(), 71);
    // The fallback of 0 comes back because nothing has written the key: choosing a level and
    // moving on change only the current level.
    EXPECT_EQ(settings()->getIntegerForKey("bestlevel", 0), 0) << "moving on is not saved";

    for (int i = 0; i < 5; ++i) manager->increasePlayCount();
    EXPECT_EQ(manager->getPlayCountForAd(), 5);
    EXPECT_EQ(launch()->getPlayCountForAd(), 0);
}

// A saved value past the last level once made level selection build two billion items.
TEST_F(GameManagerTest, SavedBestLevelsOutsideOneTo999AreBroughtIntoRange) {
    struct Case {
        const char* saved;
        int highest;
    };
    // Two of the values do not even fit a 32-bit int, so reading them must not wrap round to some
    // number inside the range. 998, 999 and 1 have to come through unchanged.
    const Case cases[] = {{"2147483647", 999}, {"99999999999", 999}, {"100000", 999}, {"1000", 999},
                          {"999", 999},        {"998", 998},         {"1", 1},        {"0", 1},
                          {"-7", 1},           {"-99999999999", 1}};
    for (const Case& c : cases) {
        // Written as text because setIntegerForKey takes an int and could not store the longest
        // values. The stream is a temporary and is closed at the end of the statement, before
        // launch() reads the file.
        std::ofstream(data_->settingsFile(), std::ios::trunc)
            << "<settings><entry key=\"bestlevel\" value=\"" << c.saved << "\"/></settings>";
        EXPECT_EQ(launch()->getHighestLevel(), c.highest) << "saved " << c.saved;
    }
}

TEST_F(GameManagerTest, LevelNumbersStopAtTheLastLevel) {
    GameManager* manager = GameManager::getInstance();
    struct Case {
        int selected, level;
    };
    // The smallest int is written as a subtraction because 2147483648 by itself does not fit an
    // int.
    const Case cases[] = {{5000, 999}, {1000, 999}, {999, 999}, {0, 1}, {-3, 1}, {-2147483647 - 1, 1}};
    for (const Case& c : cases) {
        manager->selectCurrentLevel(c.selected);
        EXPECT_EQ(manager->getLevel(), c.level) << "selected " << c.selected;
    }

    // The largest int is already brought down to 999 here, so moving on has no chance to overflow.
    manager->selectCurrentLevel(2147483647);
    manager->comeToNextLevel();
    EXPECT_EQ(manager->getLevel(), 999) << "the level after the last is the last";

    // Winning the one before the last opens the last; winning the last opens nothing.
    settings()->setIntegerForKey("bestlevel", 998);
    ASSERT_TRUE(settings()->flush());
    manager = launch();
    manager->selectCurrentLevel(998);
    EXPECT_EQ(manager->levelUpAuto(), 999);
    manager->comeToNextLevel();
    EXPECT_EQ(manager->getLevel(), 999);
    // A level counts as passed once a higher one is open. No level lies above 999, so the last one
    // is never passed, even when it has been won.
    EXPECT_FALSE(manager->passedCurrentLevel());
    EXPECT_EQ(manager->levelUpAuto(), -1);
    EXPECT_EQ(launch()->getHighestLevel(), 999);
}

TEST_F(GameManagerTest, NormalBallsFollowThePlaceInTheRoundUpToTheCeiling) {
    struct Case {
        int level, balls;
    };
    // The count is the level's place in its round: 60 is the sixth of round 10 and gives 6, 61
    // gives 7, 66 gives 12. Level 67 has place 13 but still gives 12, the ceiling.
    const Case cases[] = {{1, 1},  {6, 6},   {7, 1},   {60, 6},
                          {61, 7}, {66, 12}, {67, 12}, {999, GameManager::kMaxNormalBalls}};
    GameManager* manager = GameManager::getInstance();
    for (const Case& c : cases) {
        manager->selectCurrentLevel(c.level);
        EXPECT_EQ(manager->getNormalBallCount(), c.balls) << "level " << c.level;
    }
}

// A full disk during play: nothing of the session is lost while the game runs, the player is
// told once, and the next save after the disk has room writes it all.
TEST_F(GameManagerTest, ProgressThatCouldNotBeSavedIsKeptAndSavedByTheNextSave) {
    GameManager* manager = GameManager::getInstance();
    // Shows that no notice is waiting yet, so the one taken below must come from the failed saves.
    EXPECT_EQ(manager->takeSaveNotice(), "");
    tern::LogCapture log;
    tern::UserDefault::failWritesForTesting(ENOSPC);
    manager->gameRunAtFirstTime();
    for (int level = 1; level <= 3; ++level) {
        manager->selectCurrentLevel(level);
        manager->setStartScoreForCurrentLevel(3);
        // Each win opens the next level although nothing can be written, so after level 3 the
        // highest level in memory is 4.
        EXPECT_EQ(manager->levelUpAuto(), level + 1);
    }
    tern::UserDefault::failWritesForTesting(0);
    settings()->finishSaves();
    EXPECT_EQ(manager->getHighestLevel(), 4);
    EXPECT_EQ(manager->starScoreFromLevel(2), 3);
    // Several saves were tried during the session, yet the log may hold only one line about them.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(manager->takeSaveNotice(), "Progress cannot be saved: No space left on device");
    EXPECT_EQ(manager->takeSaveNotice(), "") << "told once";

    manager->selectCurrentLevel(4);
    // This win is the next save. The launch after it reads from disk, so the first-run flag and
    // the stars of levels 1 to 3 can only be there if this save wrote the whole session and not
    // just the new level.
    EXPECT_EQ(manager->levelUpAuto(), 5);
    manager = launch();
    EXPECT_EQ(manager->getHighestLevel(), 5);
    EXPECT_FALSE(manager->gameFirstRun());
    for (int level = 1; level <= 3; ++level) EXPECT_EQ(manager->starScoreFromLevel(level), 3) << level;
}

TEST_F(GameManagerTest, AnUnreadableSettingsFileIsToldOnceAndNeverOverwritten) {
    settings()->setIntegerForKey("bestlevel", 30);
    ASSERT_TRUE(settings()->flush());
    // A link that points at itself cannot be opened, by root or anyone.
    std::filesystem::rename(data_->settingsFile(), data_->path() + "/real");
    std::filesystem::create_symlink("settings.xml", data_->settingsFile());
    GameManager* manager = launch();
    EXPECT_EQ(manager->getHighestLevel(), 1);
    manager->selectCurrentLevel(1);
    EXPECT_EQ(manager->levelUpAuto(), 2);
    EXPECT_EQ(manager->getHighestLevel(), 2) << "this run's progress is kept in memory";
    const std::string notice = manager->takeSaveNotice();
    EXPECT_EQ(notice.rfind("Progress cannot be saved: ", 0), 0u) << notice;
    EXPECT_NE(notice.find("Too many levels of symbolic links"), std::string::npos) << notice;
    EXPECT_EQ(manager->takeSaveNotice(), "");
    // symlink_status looks at the link itself, where status would try to follow it and fail. A
    // save that put a new file in place of the old one would have removed the link.
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(data_->settingsFile())));
    std::filesystem::remove(data_->settingsFile());
    std::filesystem::rename(data_->path() + "/real", data_->settingsFile());
    // With the real file back, level 30 is there again and the level 2 reached in between has not
    // replaced it.
    EXPECT_EQ(launch()->getHighestLevel(), 30);
}

TEST_F(GameManagerTest, ProgressWrittenByAnEarlierVersionIsRead) {
    // The keys are spelled out here and not taken from the game's code, so renaming one there
    // fails this test instead of quietly losing the progress players have saved.
    settings()->setIntegerForKey("bestlevel", 23);
    settings()->setBoolForKey("runatfirsttime", false);
    settings()->setIntegerForKey("starforlevel22", 2);
    ASSERT_TRUE(settings()->flush());
    GameManager* manager = launch();
    EXPECT_EQ(manager->getHighestLevel(), 23);
    EXPECT_FALSE(manager->gameFirstRun());
    EXPECT_EQ(manager->starScoreFromLevel(22), 2);
    // With 23 as the highest open level, 22 has been passed and 23 is still to be won.
    manager->selectCurrentLevel(22);
    EXPECT_TRUE(manager->passedCurrentLevel());
    manager->selectCurrentLevel(23);
    EXPECT_FALSE(manager->passedCurrentLevel());
}
