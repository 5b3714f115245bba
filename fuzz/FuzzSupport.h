// What the fuzz targets share: a private data directory, the game's assets on the search
// path, a headless engine for targets that need textures, and a quiet log.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tern.h"

namespace fuzz_support {

/// A directory of this process's own, made once and removed when the process exits.
inline const std::string& dataDirectory() {
    static const std::string directory = [] {
        // Memory-backed where there is such a place: the settings target saves (and syncs) often.
        char shm[] = "/dev/shm/quillane-fuzz-XXXXXX";
        char tmp[] = "/tmp/quillane-fuzz-XXXXXX";
        const char* made = mkdtemp(shm);
        if (!made) made = mkdtemp(tmp);
        if (!made) std::abort();
        return std::string(made);
    }();
    static const bool removedAtExit = [] {
        // Only ever the directory made above, never a shared one.
        return std::atexit([] { std::filesystem::remove_all(directory); }) == 0;
    }();
    (void)removedAtExit;
    return directory;
}

/// Files and log set up as the game has them, without a window.
inline void setUpFiles() {
    static bool done = [] {
        tern::setLogToStderr(std::getenv("QUILLANE_FUZZ_LOG") != nullptr);
        tern::FileUtils::getInstance()->setWritablePath(dataDirectory());
        tern::FileUtils::getInstance()->addSearchPath(dataDirectory());
        tern::FileUtils::getInstance()->addSearchPath(QUILLANE_ASSET_DIR);
        // Nodes keep the loop they were made in; like the game, make the director before any node.
        tern::Director::getInstance();
        return true;
    }();
    (void)done;
}

/// The engine on the offscreen video driver, for targets that make textures; aborts without it.
inline void setUpHeadless() {
    static bool done = [] {
        setUpFiles();
        if (!tern::TestDriver::setUpHeadless()) std::abort();
        return true;
    }();
    (void)done;
}

/// Writes the bytes to a file in the data directory; returns its full path.
inline std::string writeFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = dataDirectory() + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

}  // namespace fuzz_support
