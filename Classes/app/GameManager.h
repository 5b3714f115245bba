// The one object that knows which level is played, how far the player has come (saved in the
// engine's settings) and what the player has earned; it also holds the start-up scale factor.
#pragma once
#include <string>

#include "platform/SettingsMerge.h"

class LevelScene;

class GameManager {
public:
    /// The highest level there is: every level number that comes in (saved progress, the
    /// level after a win, a level chosen in code) is brought into 1..kMaxLevel; the command
    /// line refuses numbers outside it.
    static constexpr int kMaxLevel = 999;
    /// Past level 60 every level adds a normal ball; this many keeps the level playable and
    /// the frame's physics cheap.
    static constexpr int kMaxNormalBalls = 12;
    /// Saved keys: the highest open level, and whether the first-run guide is still to show.
    static constexpr const char* kBestLevelKey = "bestlevel";
    static constexpr const char* kFirstRunKey = "runatfirsttime";
    /// n brought into 1..kMaxLevel.
    static int boundLevel(long long n);
    /// How each saved key is merged with what another copy of the game saved: progress (best
    /// level, stars, best shares) only grows and the first-run flag only clears; every other
    /// key is a preference.
    static tern::SettingsMerge::Rule mergeRuleForKey(const std::string& key);

    static GameManager* getInstance();
    virtual ~GameManager();

    int getLevel();
    void selectCurrentLevel(int n);
    /// The next level (not saved); stays at kMaxLevel once there.
    void comeToNextLevel();

    /// Round of level n: levels are grouped by six, and every level from 55 on is round 10.
    int getMasterLevelFromLevel(int n);
    int getMasterLevel();
    /// Place of the current level in its round (1..6, and beyond 6 past level 60).
    int getSubLevel();
    /// Normal balls the current level starts with: its place in the round, at most
    /// kMaxNormalBalls.
    int getNormalBallCount();

    /// The highest open level, including one another copy of the game opened and saved.
    int getHighestLevel();
    /// True when the level after the current one is already open.
    bool passedCurrentLevel();
    /// Opens the level after the current one; returns the new highest level, or -1 when it was
    /// already open.
    int levelUpAuto();

    /// Saved stars of level n, 0 when never won; always 0..3, whatever the file holds.
    int starScoreFromLevel(int n);
    /// Saves stars for the current level when they beat the saved count.
    void setStartScoreForCurrentLevel(int stars);
    /// The best share of the field cleared in a win of level n, in tenths of a percent (0: never
    /// won since it was recorded); saved beside the stars.
    int bestClearedTenthsForLevel(int n);
    /// Saves the share cleared (percent) in a win of the current level when it beats the best.
    void recordClearedShareForCurrentLevel(float clearedPercent);
    /// Stars 1..3 for a won level from the share of the field left, in percent.
    int makeStartFromCompleteRate(float leftPercent);

    bool gameFirstRun();
    /// The first level has been started: clears the first-run flag and saves it.
    void gameRunAtFirstTime();

    void increasePlayCount();
    int getPlayCountForAd();

    void setScaleFactor(float f);
    float getScaleFactor();

    /// The level selection scene the current level was started from; not owned.
    void setLevelScene(LevelScene* scene);
    LevelScene* getLevelScene();

    void loadConfig();
    void saveConfig();

    /// "Progress cannot be saved: <reason>" the first time it is asked for after saving turned
    /// out not to work (an unreadable settings file, a full or read-only disk); "" otherwise.
    /// The player is told once per run.
    std::string takeSaveNotice();

    /// Puts the instance back into its freshly constructed state from the saved settings, as a
    /// new process would see it (tests run many "launches" in one process).
    void reloadForTesting();

private:
    GameManager();
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    float scaleFactor = 1.0f;
    int level = 1;
    int highestLevel = 1;
    bool firstRun = true;
    int playCount = 0;
    LevelScene* levelScene = nullptr;
    bool saveNoticeGiven = false;
};
