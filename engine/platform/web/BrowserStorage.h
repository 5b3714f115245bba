// The user's data in a browser: a directory of the in-memory file system kept in the
// browser's IndexedDB. Its contents are loaded once before the game starts and written back
// after every settings flush, so progress outlives a reload and a closed tab.
#pragma once
#include <string>

namespace tern {

class BrowserStorage {
public:
    enum class State { Loading, Ready, Unavailable };

    /// Mounts the persistent store at directory and starts loading what it holds. Without
    /// IndexedDB (a private window that refuses it) the directory still works, for this visit
    /// only, after one log line.
    static void mount(const std::string& directory);
    static State state();
    /// Writes the directory back to IndexedDB. A write asked for while one is under way
    /// follows it, so the last flush always reaches the store.
    static void persist();

    BrowserStorage() = delete;
};

}  // namespace tern
