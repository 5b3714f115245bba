// Stands in for the phone's host activity when the game runs on the desktop: the quit
// confirmation is a real dialog, a request the program gave a handler for (the leaderboard
// opens the local best results) runs it, every other request (advertisements, the rating page)
// is one log line.
#pragma once
#include <functional>
#include <string>

class DesktopHost {
public:
    /// What a request without an argument does on the desktop; an empty handler takes it back.
    static void setHandler(const std::string& method, std::function<void()> handler);
    static void request(const std::string& method);
    static void request(const std::string& method, int argument);

    DesktopHost() = delete;
};
