#include "platform/web/BrowserStorage.h"

#include <emscripten.h>

#include "core/Log.h"
#include "platform/UserDefault.h"

// In BrowserStorage.js.
extern "C" {
void tern_storage_mount(const char* directory);
int tern_storage_state();
void tern_storage_persist();
int tern_storage_problem(char* buffer, int size);
}

// Called by a write that found what another tab wrote in the files: the settings read the file
// again, merge it with this tab's changes and write the result, which the write then stores.
extern "C" EMSCRIPTEN_KEEPALIVE void tern_storage_reconcile() { tern::UserDefault::getInstance()->flush(); }

namespace tern {

namespace {
bool unavailableLogged = false;
int problemSerial = 0;
}  // namespace

void BrowserStorage::mount(const std::string& directory) { tern_storage_mount(directory.c_str()); }

BrowserStorage::State BrowserStorage::state() {
    switch (tern_storage_state()) {
        case 0:
            return State::Loading;
        case 1:
            return State::Ready;
        default:
            if (!unavailableLogged) {
                unavailableLogged = true;
                log("The browser keeps no storage for this page; progress lasts for this visit only");
            }
            return State::Unavailable;
    }
}

void BrowserStorage::persist() { tern_storage_persist(); }

void BrowserStorage::update() {
    char text[256];
    const int serial = tern_storage_problem(text, sizeof text);
    if (serial == problemSerial) return;
    problemSerial = serial;
    UserDefault::getInstance()->setStorageProblem(text);
}

}  // namespace tern
