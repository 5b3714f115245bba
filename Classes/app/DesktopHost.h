// Stands in for the phone's host activity when the game runs on the desktop: the quit
// confirmation is a real dialog, every other request (advertisements, leaderboard, rating page)
// is one log line.
#pragma once
#include <string>

class DesktopHost {
public:
    static void request(const std::string& method);
    static void request(const std::string& method, int argument);

    DesktopHost() = delete;
};
