// Stands in for the phone's host activity when the game runs on the desktop: the quit
// confirmation is a real dialog, the rating page opens the project's page in the desktop's
// browser, a request the program gave a handler for (the leaderboard opens the local best
// results) runs it, every other request (advertisements) is one log line.
#pragma once
#include <functional>
#include <string>

class DesktopHost {
public:
    /// What a request without an argument does on the desktop; an empty handler takes it back.
    static void setHandler(const std::string& method, std::function<void()> handler);
    static void request(const std::string& method);
    static void request(const std::string& method, int argument);
    /// The program the rating page's address is handed to (a build setting, xdg-open by
    /// default); tests put their own in its place.
    static void setPageOpener(const std::string& program);
    static const std::string& pageOpener();
    /// The project's page, the rating page's address (a build setting).
    static const char* projectPage();

    DesktopHost() = delete;
};
