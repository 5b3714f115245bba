// Runs an application in a web page: the page's canvas is the window, the browser's animation
// frames drive the loop at the director's interval, and the user's data waits for the
// browser's storage to load before the game starts.
#pragma once

namespace tern {

class Application;

class BrowserLoop {
public:
    /// Starts app on the page's canvas (element id "canvas") once the storage mounted through
    /// BrowserStorage is ready, and hands the thread back to the browser: it never returns.
    /// A page that cannot start (no WebGL) is told through Module.onStartFailure(reason).
    static void run(Application* app);

    /// Frames the director has run since start.
    static long frames();

    BrowserLoop() = delete;
};

}  // namespace tern
