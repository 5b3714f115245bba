// Asks the host application for its leaderboard, rating page and quit confirmation. Each call
// reaches one static method of the host activity; the game never waits for an answer.
#pragma once

/// JNI class path of the host activity for these calls; the same class as AppActivityClassName.
extern const char* AppActivityClassNameGC;

class GameCenterHelper {
public:
    static void submitScore(int score);
    static void showLeaderBoard();
    /// Calls the host's "confirmQuitApp".
    static void confirmQuit();
    static void openRatePage();

    GameCenterHelper() = delete;
};
