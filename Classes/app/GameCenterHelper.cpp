/*
 * Forwards each call to a static method of the host activity through HostBridge and drops the
 * result, so the caller never learns that a request was not taken.
 */
#include "app/GameCenterHelper.h"

#include "app/HostBridge.h"

#ifndef QUILLANE_HOST_ACTIVITY_CLASS
// A build may define another class; JNI wants slashes, not dots, in the path.
#define QUILLANE_HOST_ACTIVITY_CLASS "org/quillane/app/AppActivity"
#endif

const char* AppActivityClassNameGC = QUILLANE_HOST_ACTIVITY_CLASS;

void GameCenterHelper::submitScore(int score) {
    HostBridge::call(AppActivityClassNameGC, "submitScore", "(I)V", score);
}

void GameCenterHelper::showLeaderBoard() { HostBridge::call(AppActivityClassNameGC, "showLeaderBoard", "()V"); }

void GameCenterHelper::confirmQuit() { HostBridge::call(AppActivityClassNameGC, "confirmQuitApp", "()V"); }

void GameCenterHelper::openRatePage() { HostBridge::call(AppActivityClassNameGC, "openRatePage", "()V"); }
