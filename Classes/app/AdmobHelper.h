// Asks the host application for banner and full-screen advertisements. Each call reaches one
// static method of the host activity; the game never waits for an answer.
#pragma once

/// JNI class path of the host activity, "/"-separated; a build setting (QUILLANE_HOST_ACTIVITY_CLASS).
extern const char* AppActivityClassName;

class AdmobHelper {
public:
    static void showAd();
    static void hideAd();
    static void showFullAd();

    /// True once a banner or full-screen advertisement has been requested, false once the banner
    /// has been hidden; a request the host cannot take leaves it unchanged.
    static bool isAdShowing;

    AdmobHelper() = delete;
};
