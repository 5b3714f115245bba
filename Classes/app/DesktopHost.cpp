/*
 * Answers requests by method name: a handler from the table comes first, then the built-in answers
 * for the rating page and the quit question, and whatever is left is only logged. The handler
 * table and the page opener are static and shared by the whole program.
 */
#include "app/DesktopHost.h"

#include <map>
#include <utility>

#include "tern.h"

namespace {
// Built on first use, so a handler can be set even while other files' static objects are being
// constructed.
std::map<std::string, std::function<void()>>& handlers() {
    static std::map<std::string, std::function<void()>> table;
    return table;
}
std::string& opener() {
    static std::string program = QUILLANE_PAGE_OPENER;
    return program;
}
}  // namespace

void DesktopHost::setPageOpener(const std::string& program) { opener() = program; }

const std::string& DesktopHost::pageOpener() { return opener(); }

const char* DesktopHost::projectPage() { return QUILLANE_PROJECT_PAGE; }

void DesktopHost::setHandler(const std::string& method, std::function<void()> handler) {
    if (handler)
        handlers()[method] = std::move(handler);
    else
        handlers().erase(method);
}

void DesktopHost::request(const std::string& method) {
    auto handler = handlers().find(method);
    if (handler != handlers().end()) {
        tern::log("Host request: %s", method.c_str());
        // A copy: the handler may replace itself.
        std::function<void()> run = handler->second;
        run();
        return;
    }
    if (method == "openRatePage") {
        // The phone's store page has no desktop twin: the project's own page stands for it.
        tern::log("Host request: %s", method.c_str());
        tern::Opener::open(opener(), projectPage());
        return;
    }
    if (method == "confirmQuitApp") {
        if (tern::Dialog::confirm("Quillane", tern::tr("Do you want to quit Quillane?")))
            tern::Director::getInstance()->end();
        return;
    }
    tern::log("Host request: %s", method.c_str());
}

// Does not look in the handler table: a handler set for the same name runs only for requests
// without an argument.
void DesktopHost::request(const std::string& method, int argument) {
    tern::log("Host request: %s %d", method.c_str(), argument);
}
