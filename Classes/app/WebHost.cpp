#include "app/WebHost.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "tern.h"

namespace {
int quitRequestCount = 0;
int pageOpenCount = 0;
}  // namespace

void WebHost::request(const std::string& method) {
    tern::log("Host request: %s", method.c_str());
    if (method == "openRatePage") {
        ++pageOpenCount;
#ifdef __EMSCRIPTEN__
        // A new tab, which the game's page cannot reach back through.
        EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, QUILLANE_PROJECT_PAGE);
#endif
        return;
    }
    if (method != "confirmQuitApp") return;
    ++quitRequestCount;
#ifdef __EMSCRIPTEN__
    EM_ASM({
        if (Module.onQuitRequest) Module.onQuitRequest();
    });
#endif
}

void WebHost::request(const std::string& method, int argument) {
    tern::log("Host request: %s %d", method.c_str(), argument);
#ifdef __EMSCRIPTEN__
    // The page acts on a few (a first win asks the browser to keep the progress for good).
    EM_ASM(
        {
            if (Module.onHostRequest) Module.onHostRequest(UTF8ToString($0), $1);
        },
        method.c_str(), argument);
#endif
}

int WebHost::quitRequests() { return quitRequestCount; }

int WebHost::pagesOpened() { return pageOpenCount; }

const char* WebHost::projectPage() { return QUILLANE_PROJECT_PAGE; }
