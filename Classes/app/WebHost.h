// Stands in for the phone's host activity when the game runs in a browser: every request
// (advertisements, leaderboard) is one log line, and the rating page opens the project's page
// in a new tab. A page cannot close its own tab,
// so the quit confirmation shows nothing; it only tells the page that the player asked to
// leave, and the page then lets the browser's next back step leave the game.
#pragma once
#include <string>

class WebHost {
public:
    static void request(const std::string& method);
    static void request(const std::string& method, int argument);

    /// How many times the player asked to leave (the page's back handling reads it).
    static int quitRequests();
    /// How many times the rating page was opened.
    static int pagesOpened();
    /// The address the rating page opens (a build setting).
    static const char* projectPage();

    WebHost() = delete;
};
