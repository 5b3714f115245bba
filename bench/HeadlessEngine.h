// The engine as the benchmarks that build scenes run it: offscreen video, no sound device, a
// scratch data directory of their own and the game's assets, a quiet log.
#pragma once
#include <cstdlib>

#include "tern.h"

namespace bench_support {

/// Sets the engine up once; false when there is no offscreen video or no scratch directory.
inline bool setUpHeadlessEngine() {
    static const bool ready = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        char dir[] = "/tmp/quillane-bench-XXXXXX";
        if (!mkdtemp(dir)) return false;
        tern::FileUtils::getInstance()->setWritablePath(dir);
        tern::FileUtils::getInstance()->addSearchPath(QUILLANE_ASSET_DIR);
        tern::setLogToStderr(false);
        return tern::TestDriver::setUpHeadless();
    }();
    return ready;
}

}  // namespace bench_support
