// The one object that knows which level is played, how far the player has come (saved in the
// engine's settings) and what the player has earned; it also holds the start-up scale factor.
#pragma once

class LevelScene;

class GameManager {
public:
    static GameManager* getInstance();

    /// The highest level number the game offers.
    static constexpr int MAX_LEVEL = 999;
    virtual ~GameManager();

    int getLevel();
    void selectCurrentLevel(int n);
    /// The next level; not saved and not bounded.
    void comeToNextLevel();

    /// Round of level n: levels are grouped by six, and every level from 55 on is round 10.
    int getMasterLevelFromLevel(int n);
    int getMasterLevel();
    /// Place of the current level in its round (1..6, and beyond 6 past level 60).
    int getSubLevel();

    int getHighestLevel();
    /// True when the level after the current one is already open.
    bool passedCurrentLevel();
    /// Opens the level after the current one; returns the new highest level, or -1 when it was
    /// already open.
    int levelUpAuto();

    /// Saved stars of level n, 0 when never won.
    int starScoreFromLevel(int n);
    /// Saves stars for the current level when they beat the saved count.
    void setStartScoreForCurrentLevel(int stars);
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
};
