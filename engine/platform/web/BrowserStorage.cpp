/*
 * Keeps a directory of the in-memory file system in step with IndexedDB through Emscripten's
 * IDBFS. Mounting only starts an asynchronous load, so a caller has to poll state() until it stops
 * answering Loading. The progress lives on the JavaScript side, in Module.ternStorage, as 0 while
 * loading, 1 when ready and 2 after a failure.
 */
#include "platform/web/BrowserStorage.h"

#include <emscripten.h>

#include "core/Log.h"

// clang-format off
EM_JS(void, tern_storage_mount, (const char* directory), {
    var path = UTF8ToString(directory);
    var store = Module.ternStorage = {state: 0, busy: false, again: false};
    function fail(why) {
        store.state = 2;
        store.why = String(why);
    }
    try {
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        fail(e);
        return;
    }
    try {
        // Passing true copies from IndexedDB into memory; false, further down, copies the other
        // way.
        FS.syncfs(true, function(error) {
            if (error) fail(error);
            else store.state = 1;
        });
    } catch (e) {
        fail(e);
    }
    // A tab that is hidden may be closed without another word: write back first.
    document.addEventListener('visibilitychange', function() {
        if (document.visibilityState === 'hidden') Module.ternPersist();
    });
    window.addEventListener('pagehide', function() { Module.ternPersist(); });
    Module.ternPersist = function() {
        // Before the load has succeeded, a write back could replace the stored files with a
        // directory that lacks them.
        if (store.state !== 1) return;
        if (store.busy) {
            // One flag is enough however many calls arrive: three during one write lead to a
            // single further write, which takes the directory as it then stands.
            store.again = true;
            return;
        }
        store.busy = true;
        FS.syncfs(false, function done(error) {
            if (error) err('Progress could not be written to the browser storage: ' + error);
            if (store.again) {
                store.again = false;
                FS.syncfs(false, done);
            } else {
                store.busy = false;
            }
        });
    };
});

// Without a mount there is no store object, and 2 makes state() answer Unavailable instead of
// Loading for ever.
EM_JS(int, tern_storage_state, (), {
    return Module.ternStorage ? Module.ternStorage.state : 2;
});

EM_JS(void, tern_storage_persist, (), {
    if (Module.ternPersist) Module.ternPersist();
});
// clang-format on

namespace tern {

namespace {
bool unavailableLogged = false;
}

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

}  // namespace tern
