#include "app/DesktopHost.h"

#include "tern.h"

void DesktopHost::request(const std::string& method) {
    if (method == "confirmQuitApp") {
        if (tern::Dialog::confirm("Quillane", "Do you want to quit Quillane?")) tern::Director::getInstance()->end();
        return;
    }
    tern::log("Host request: %s", method.c_str());
}

void DesktopHost::request(const std::string& method, int argument) {
    tern::log("Host request: %s %d", method.c_str(), argument);
}
