// The user's data in a browser: a directory of the in-memory file system kept in the
// browser's IndexedDB (BrowserStorage.js). Its contents are loaded once before the game starts
// and written back after every settings flush, so progress outlives a reload and a closed tab.
// Tabs of the page write one at a time and merge what the others wrote; a write the browser
// refuses is tried again, and one that keeps failing becomes the settings' save problem.
#pragma once
#include <string>

namespace tern {

class BrowserStorage {
public:
    enum class State { Loading, Ready, Unavailable };

    /// Mounts the persistent store at directory and starts loading what it holds. Without
    /// IndexedDB (a private window that refuses it) the directory still works, for this visit
    /// only, and the settings' save problem says so.
    static void mount(const std::string& directory);
    static State state();
    /// Writes the directory back to IndexedDB. A write asked for while one is under way
    /// follows it, so the last flush always reaches the store.
    static void persist();
    /// Hands a change in whether the store takes writes to the settings (UserDefault's storage
    /// problem); the loop calls it every frame.
    static void update();

    BrowserStorage() = delete;
};

}  // namespace tern
