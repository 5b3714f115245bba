// Every test program starts here: a headless engine (offscreen video, dummy audio) with its
// own temporary data directory, so that no test touches a real home or needs a display, and
// the rate button's page handed to a program that opens nothing (no test reaches the network).
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/DesktopHost.h"
#include "tern.h"

namespace {

class HeadlessEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        char dir[] = "/tmp/quillane-test-XXXXXX";
        if (mkdtemp(dir)) dataDir_ = dir;
        setenv("QUILLANE_DATA_DIR", dataDir_.c_str(), 1);
        // The program's log file, for tests that start it.
        setenv("XDG_STATE_HOME", (dataDir_ + "/state").c_str(), 1);
        tern::FileUtils::getInstance()->setWritablePath(dataDir_);
        tern::FileUtils::getInstance()->addSearchPath(QUILLANE_ASSET_DIR);
        tern::setLogToStderr(std::getenv("QUILLANE_TEST_LOG") != nullptr);
        DesktopHost::setPageOpener(kNoOpener);
        const tern::RunOptions game = AppDelegate::runOptions();
        tern::TestDriver::setDesign(game.title, game.designWidth, game.designHeight);
        ASSERT_TRUE(tern::TestDriver::setUpHeadless());
    }
    void TearDown() override {
        tern::TestDriver::reset();
        if (!dataDir_.empty()) std::system(("rm -rf '" + dataDir_ + "'").c_str());
    }

    /// Takes any arguments, does nothing, and succeeds.
    static constexpr const char* kNoOpener = "true";

private:
    std::string dataDir_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new HeadlessEnvironment);
    return RUN_ALL_TESTS();
}
