/*
 * Logs each host request and, for a quit request, also raises a counter and calls the page's hook.
 */
#include "app/WebHost.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "tern.h"

namespace {
int quitRequestCount = 0;
}

void WebHost::request(const std::string& method) {
    tern::log("Host request: %s", method.c_str());
    if (method != "confirmQuitApp") return;
    ++quitRequestCount;
#ifdef __EMSCRIPTEN__
    // The hook is optional; without it the request still shows in quitRequests().
    EM_ASM({
        if (Module.onQuitRequest) Module.onQuitRequest();
    });
#endif
}

void WebHost::request(const std::string& method, int argument) {
    tern::log("Host request: %s %d", method.c_str(), argument);
}

int WebHost::quitRequests() { return quitRequestCount; }
