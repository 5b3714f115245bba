/*
 * Keeps the level being played and the player's progress, and writes progress through the engine's
 * settings. The current level lives only in memory, while the highest level and the first-run flag
 * are held in fields and also saved; stars and best shares are read from the settings each time,
 * under one key per level. Methods that speak of the current level depend on selectCurrentLevel()
 * or comeToNextLevel() having set it. Saving reports back later, and a failure reaches the player
 * through SaveNotice, which collects its text from takeSaveNotice().
 */
#include "app/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>

#include "app/SaveNotice.h"
#include "field/Rules.h"
#include "tern.h"

namespace {

// Hands the settings to the save writer; a save that fails is told to the player on the screen
// running when the writer reports back.
void saveSettings() {
    tern::UserDefault::getInstance()->save([](bool saved) {
        if (!saved) SaveNotice::postPendingSoon();
    });
}

std::string starKeyForLevel(int n) {
    char key[32];
    std::snprintf(key, sizeof key, "starforlevel%d", n);
    return key;
}

}  // namespace

// Takes a long long so that callers can add 1 to a level before it is bounded without overflowing
// an int. 0 gives 1, and 1000 gives 999.
int GameManager::boundLevel(long long n) { return static_cast<int>(std::clamp<long long>(n, 1, kMaxLevel)); }

namespace {
// key is prefix followed by a level number.
bool isLevelKey(const std::string& key, const char* prefix) {
    const size_t length = std::char_traits<char>::length(prefix);
    // The prefix alone is no level key, hence the <=: "starforlevel12" matches, "starforlevel" and
    // "starforlevel1x" do not.
    if (key.size() <= length || key.compare(0, length, prefix) != 0) return false;
    return std::all_of(key.begin() + static_cast<std::ptrdiff_t>(length), key.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

tern::SettingsMerge::Rule GameManager::mergeRuleForKey(const std::string& key) {
    if (key == kBestLevelKey || isLevelKey(key, "starforlevel") || isLevelKey(key, "bestclearedforlevel"))
        return tern::SettingsMerge::Rule::Larger;
    if (key == kFirstRunKey) return tern::SettingsMerge::Rule::FalseWins;
    return tern::SettingsMerge::Rule::Preference;
}

GameManager* GameManager::getInstance() {
    // Never destroyed: scenes may still ask for it while the process winds down.
    static GameManager* instance = new GameManager();
    return instance;
}

GameManager::GameManager() {
    // Merge rules and listener are registered before loadConfig() makes this object's first read
    // of the settings.
    tern::UserDefault::setMergeRules(&GameManager::mergeRuleForKey);
    // The browser's storage refusing writes is found out after the save that caused it.
    tern::UserDefault::setStorageProblemListener([] { SaveNotice::postPendingSoon(); });
    loadConfig();
    playCount = 0;
    level = 1;
}

GameManager::~GameManager() = default;

// Unlike getHighestLevel(), the reload takes the saved level even when it is lower than the one in
// memory. The merge rules and the listener stay as the constructor set them.
void GameManager::reloadForTesting() {
    scaleFactor = 1.0f;
    levelScene = nullptr;
    saveNoticeGiven = false;
    loadConfig();
    playCount = 0;
    level = 1;
}

int GameManager::getLevel() { return level; }

void GameManager::selectCurrentLevel(int n) { level = boundLevel(n); }

void GameManager::comeToNextLevel() { level = boundLevel(static_cast<long long>(level) + 1); }

// Levels 1 to 6 give 1, level 7 gives (7 - 1) / 6 + 1 = 2, and level 61 would give 11 but is held
// at 10.
int GameManager::getMasterLevelFromLevel(int n) { return std::min(10, (n - 1) / 6 + 1); }

int GameManager::getMasterLevel() { return getMasterLevelFromLevel(level); }

// Level 8 is in round 2, so 8 - 12 + 6 = 2. From level 61 on the round stays 10 and the place
// keeps growing: 61 - 60 + 6 = 7.
int GameManager::getSubLevel() { return level - 6 * getMasterLevel() + 6; }

int GameManager::getNormalBallCount() { return std::min(getSubLevel(), kMaxNormalBalls); }

int GameManager::getHighestLevel() {
    // A save merges in what other copies saved; their opened levels count here from then on.
    const int saved = boundLevel(tern::UserDefault::getInstance()->getIntegerForKey(kBestLevelKey, 1));
    // The larger value wins, so a level opened in this run stays open even if the settings hold a
    // lower one.
    highestLevel = std::max(highestLevel, saved);
    return highestLevel;
}

bool GameManager::passedCurrentLevel() { return level < getHighestLevel(); }

int GameManager::levelUpAuto() {
    const int next = boundLevel(static_cast<long long>(level) + 1);
    // At kMaxLevel the bound makes next equal to the current level, so once that level is open the
    // answer is always -1.
    if (getHighestLevel() >= next) return -1;
    highestLevel = next;
    saveConfig();
    return highestLevel;
}

int GameManager::starScoreFromLevel(int n) {
    return std::clamp(tern::UserDefault::getInstance()->getIntegerForKey(starKeyForLevel(n), 0), 0, 3);
}

void GameManager::setStartScoreForCurrentLevel(int stars) {
    const int old = starScoreFromLevel(level);
    if (stars <= old) return;
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    settings->setIntegerForKey(starKeyForLevel(level), stars);
    // A failed save keeps the stars in memory; the next save writes them with everything else.
    saveSettings();
}

int GameManager::bestClearedTenthsForLevel(int n) {
    char key[40];
    std::snprintf(key, sizeof key, "bestclearedforlevel%d", n);
    return std::clamp(tern::UserDefault::getInstance()->getIntegerForKey(key, 0), 0, 1000);
}

void GameManager::recordClearedShareForCurrentLevel(float clearedPercent) {
    // Clamped first, so the result fits the 0..1000 range that reading enforces; 87.26 percent
    // becomes 873. A gain too small to change the rounded tenth is not saved.
    const int tenths = static_cast<int>(std::lround(std::clamp(clearedPercent, 0.f, 100.f) * 10.f));
    if (tenths <= bestClearedTenthsForLevel(level)) return;
    char key[40];
    std::snprintf(key, sizeof key, "bestclearedforlevel%d", level);
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    settings->setIntegerForKey(key, tenths);
    saveSettings();
}

int GameManager::makeStartFromCompleteRate(float leftPercent) {
    int stars = 1;
    // Compares the share left, not the share cleared, so smaller is better. A share exactly on a
    // limit still earns the star.
    if (leftPercent <= rules::kTwoStarShare) ++stars;
    if (leftPercent <= rules::kThreeStarShare) ++stars;
    return stars;
}

bool GameManager::gameFirstRun() {
    // Another copy may have started its first level since: that clears it here too.
    if (firstRun && !tern::UserDefault::getInstance()->getBoolForKey(kFirstRunKey, true)) firstRun = false;
    return firstRun;
}

void GameManager::gameRunAtFirstTime() {
    firstRun = false;
    saveConfig();
}

void GameManager::increasePlayCount() { ++playCount; }

int GameManager::getPlayCountForAd() { return playCount; }

void GameManager::setScaleFactor(float f) { scaleFactor = f; }

float GameManager::getScaleFactor() { return scaleFactor; }

void GameManager::setLevelScene(LevelScene* scene) { levelScene = scene; }

LevelScene* GameManager::getLevelScene() { return levelScene; }

void GameManager::loadConfig() {
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    // A missing key reads as level 1, and a saved number out of range is bounded: 5000 becomes
    // 999.
    highestLevel = boundLevel(settings->getIntegerForKey(kBestLevelKey, 1));
    firstRun = settings->getBoolForKey(kFirstRunKey, true);
}

void GameManager::saveConfig() {
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    settings->setIntegerForKey(kBestLevelKey, highestLevel);
    settings->setBoolForKey(kFirstRunKey, firstRun);
    saveSettings();
}

std::string GameManager::takeSaveNotice() {
    if (saveNoticeGiven) return "";
    // The flag is set only once there is a problem to tell, so asking while saving still works
    // does not use up the single notice.
    const std::string& problem = tern::UserDefault::getInstance()->getSaveProblem();
    if (problem.empty()) return "";
    saveNoticeGiven = true;
    return tern::trFormat("Progress cannot be saved: {0}", {problem});
}
