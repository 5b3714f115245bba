// The browser's stand-in for the host activity: every request is one log line; the quit
// confirmation shows no dialog and never ends the game (a page cannot close its tab), it only
// counts as the player asking to leave.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/WebHost.h"
#include "tern.h"

TEST(WebHostTest, RequestsAreLoggedAndTheQuitConfirmationEndsNothing) {
    int dialogs = 0;
    tern::Dialog::setAnswerHook([&dialogs](const std::string&, const std::string&) {
        ++dialogs;
        return true;
    });
    struct Case {
        void (*request)();
        const char* line;
        int quitRequests;  // added by the request
        int pagesOpened;   // in a new tab
    };
    const Case cases[] = {
        {[] { WebHost::request("showAd"); }, "Host request: showAd", 0, 0},
        {[] { WebHost::request("openRatePage"); }, "Host request: openRatePage", 0, 1},
        {[] { WebHost::request("submitScore", 42); }, "Host request: submitScore 42", 0, 0},
        {[] { WebHost::request("confirmQuitApp"); }, "Host request: confirmQuitApp", 1, 0},
        {[] { WebHost::request("confirmQuitApp"); }, "Host request: confirmQuitApp", 1, 0},
    };
    for (const Case& c : cases) {
        const int before = WebHost::quitRequests();
        const int pagesBefore = WebHost::pagesOpened();
        tern::LogCapture log;
        c.request();
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
        EXPECT_EQ(WebHost::quitRequests() - before, c.quitRequests) << c.line;
        EXPECT_EQ(WebHost::pagesOpened() - pagesBefore, c.pagesOpened) << c.line;
    }
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(tern::Director::getInstance()->isEndRequested());
    tern::Dialog::setAnswerHook(nullptr);
}
